/*
 * Registers the game frame's classes under their type names, after running the registrations of
 * the libraries and frame modules it builds on.
 */
#include "frame/RegisterTypes.h"

#include "engine/di/RegisterClass.h"
#include "frame/assets/RegisterAssetsTypes.h"
#include "frame/composition/GameManager.h"
#include "frame/composition/GameManagerInstaller.h"
#include "frame/composition/GameScope.h"
#include "frame/loading/RegisterLoadingTypes.h"
#include "frame/saves/RegisterSavesTypes.h"
#include "fundamentals/attributes/RegisterTypes.h"

namespace frame {

void RegisterTypes() {
  fundamentals::RegisterTypes();
  RegisterAssetsTypes();
  RegisterSavesTypes();
  RegisterLoadingTypes();
  // These strings have a prefix of their own that does not follow the C++ namespace. Moving or
  // renaming a class here must not change its string, or lookups by the old name stop matching.
  engine::RegisterClass<LoadInitialScene>("Implementations.Frame.LoadInitialScene, Frame");
  engine::RegisterClass<BootstrapController>("Implementations.Frame.BootstrapController, Frame");
  engine::RegisterClass<GameScope>("Implementations.Frame.GameScope, Frame");
  engine::RegisterClass<GameEventsProvider>("Implementations.Frame.GameEventsProvider, Frame");
  engine::RegisterClass<GameManagerInstaller>("Implementations.Frame.GameManagerInstaller, Frame");
}

}  // namespace frame
