/*
 * Registers the vehicle attributes, the vehicle and its path handler under literal names in one
 * call.
 */
#include "gameplay/vehicles/RegisterVehiclesTypes.h"

#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "gameplay/RegisterClass.h"
#include "gameplay/vehicles/PathMovementHandler.h"
#include "gameplay/vehicles/Vehicle.h"
#include "gameplay/vehicles/VehicleAttributes.h"

namespace gameplay {

void RegisterVehiclesTypes() {
  Add<CinemachinePathAttribute>("CinemachinePathAttribute");
  Add<TraveledDistanceAttribute>("TraveledDistanceAttribute");
  Add<DestinationDistanceAttribute>("DestinationDistanceAttribute");
  Add<SpawnPointAttribute>("SpawnPointAttribute");
  Add<VisitorContractAttribute>("VisitorContractAttribute");
  Add<DrivingEffectAttribute>("DrivingEffectAttribute");
  Add<Vehicle>("Vehicle");
  Add<PathMovementHandler>("PathMovementHandler");
  // Vehicle is also created through instantiate contracts, which are types of their own and need
  // registering besides the class.
  fundamentals::RegisterInstantiateContracts<Vehicle>();
}

}  // namespace gameplay
