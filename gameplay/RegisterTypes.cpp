/*
 * Chains the registration functions of the gameplay areas into a single call, with the units
 * subsystem first.
 */
#include "gameplay/RegisterTypes.h"

#include "gameplay/customizations/RegisterCustomizationsTypes.h"
#include "gameplay/devices/RegisterDevicesTypes.h"
#include "gameplay/discovering/RegisterDiscoveringTypes.h"
#include "gameplay/effects/RegisterEffectsTypes.h"
#include "gameplay/elevator/RegisterElevatorTypes.h"
#include "gameplay/hotels/RegisterHotelsTypes.h"
#include "gameplay/levels/RegisterLevelsTypes.h"
#include "gameplay/pickups/RegisterPickupsTypes.h"
#include "gameplay/stations/RegisterStationsTypes.h"
#include "gameplay/vehicles/RegisterVehiclesTypes.h"
#include "gameplay/visitors/RegisterVisitorsTypes.h"
#include "units/RegisterTypes.h"

namespace gameplay {

// Keeps no guard of its own: a second call runs every function again, so each of them has to
// tolerate being repeated. The function of a new area must be added here, or this call leaves its
// classes out.
void RegisterTypes() {
  units::RegisterTypes();
  RegisterPickupsTypes();
  RegisterDiscoveringTypes();
  RegisterHotelsTypes();
  RegisterVisitorsTypes();
  RegisterVehiclesTypes();
  RegisterLevelsTypes();
  RegisterCustomizationsTypes();
  RegisterStationsTypes();
  RegisterElevatorTypes();
  RegisterDevicesTypes();
  RegisterEffectsTypes();
}

}  // namespace gameplay
