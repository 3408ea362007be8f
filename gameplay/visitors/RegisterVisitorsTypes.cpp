#include "gameplay/visitors/RegisterVisitorsTypes.h"

#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "gameplay/RegisterClass.h"
#include "gameplay/visitors/VisitorUnit.h"

namespace gameplay {

void RegisterVisitorsTypes() {
  Add<VisitorUnit>("VisitorUnit");
  fundamentals::RegisterInstantiateContracts<VisitorUnit>();
}

}  // namespace gameplay
