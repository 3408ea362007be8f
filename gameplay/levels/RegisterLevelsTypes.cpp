#include "gameplay/levels/RegisterLevelsTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/levels/NavMeshController.h"

namespace gameplay {

void RegisterLevelsTypes() { Add<NavMeshController>("NavMeshController"); }

}  // namespace gameplay
