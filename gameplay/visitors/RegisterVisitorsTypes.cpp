/*
 * Registers four visitor classes, each under the name given as a string, and the instantiate
 * contracts of VisitorUnit. The string is separate from the C++ name, so renaming a class leaves
 * the registered name as it was.
 */
#include "gameplay/visitors/RegisterVisitorsTypes.h"

#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "gameplay/RegisterClass.h"
#include "gameplay/visitors/RestInHotelBehaviour.h"
#include "gameplay/visitors/VisitorController.h"
#include "gameplay/visitors/VisitorDrivingAttributeHandler.h"
#include "gameplay/visitors/VisitorUnit.h"

namespace gameplay {

void RegisterVisitorsTypes() {
  Add<VisitorUnit>("VisitorUnit");
  fundamentals::RegisterInstantiateContracts<VisitorUnit>();
  Add<VisitorController>("VisitorController");
  Add<VisitorDrivingAttributeHandler>("VisitorDrivingAttributeHandler");
  Add<RestInHotelBehaviour>("RestInHotelBehaviour");
}

}  // namespace gameplay
