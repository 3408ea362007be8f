/*
 * Registers the level types, each under a string equal to its class name, so that string has to
 * follow when a class registered here is renamed.
 */
#include "gameplay/levels/RegisterLevelsTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/levels/LevelAttributes.h"
#include "gameplay/levels/LevelController.h"
#include "gameplay/levels/NavMeshController.h"
#include "gameplay/levels/NextLevel.h"

namespace gameplay {

void RegisterLevelsTypes() {
  Add<NavMeshController>("NavMeshController");
  Add<LevelController>("LevelController");
  Add<StartRewardAttribute>("StartRewardAttribute");
  Add<NextLevelSpace>("NextLevelSpace");
  Add<NextLevelProvider>("NextLevelProvider");
}

}  // namespace gameplay
