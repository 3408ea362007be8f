/*
 * Ties the loading and level types to fixed text names. The loading screen and the two parameter
 * types go through RegisterName, while the installers, the level data and the level configuration
 * go through RegisterClass.
 */
#include "frame/loading/RegisterLoadingTypes.h"

#include "engine/di/RegisterClass.h"
#include "frame/levels/LevelData.h"
#include "frame/levels/LevelsConfig.h"
#include "frame/levels/LevelsManagerInstaller.h"
#include "frame/loading/ILoadingScreen.h"
#include "frame/loading/LevelLoadingParameters.h"
#include "frame/loading/LoadingManagerInstaller.h"
#include "fundamentals/contracts/RegisterContractsTypes.h"

namespace frame {

void RegisterLoadingTypes() {
  using engine::TypeRegistry;
  TypeRegistry::RegisterName<ILoadingScreen>("Implementations.Frame.ILoadingScreen, Frame");
  // The contract's name, spelled out in the header, embeds the loading screen's own name
  // registered just above, so the two spellings must stay in step.
  fundamentals::RegisterInstantiateContracts<ILoadingScreen>();
  TypeRegistry::RegisterName<LevelLoadingParameters>("Implementations.Frame.LevelLoadingParameters, Frame");
  TypeRegistry::RegisterName<LoadingParameters>("Implementations.Frame.LoadingParameters, Frame");
  engine::RegisterClass<LoadingManagerInstaller>("Implementations.Frame.LoadingManagerInstaller, Frame");

  engine::RegisterClass<LevelData>("Implementations.Frame.LevelData, Frame");
  engine::RegisterClass<LevelsConfig>("Implementations.Frame.LevelsConfig, Frame");
  engine::RegisterClass<LevelsManagerInstaller>("Implementations.Frame.LevelsManagerInstaller, Frame");
}

}  // namespace frame
