/*
 * Enters the asset pipeline's types in the engine's type registry under fixed text names. The
 * strings are separate from the C++ names, so data that refers to a class by its string stops
 * matching if the string is edited, even though the code still compiles.
 */
#include "frame/assets/RegisterAssetsTypes.h"

#include "engine/di/RegisterClass.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AddressableLoadProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "frame/assets/IAssetsService.h"
#include "frame/assets/ObjectInstantiateProvider.h"

namespace frame {

void RegisterAssetsTypes() {
  // Both interfaces are abstract and cannot be created, so they get a name only.
  engine::TypeRegistry::RegisterName<IAssetsService>("Implementations.Frame.IAssetsService, Frame");
  engine::TypeRegistry::RegisterName<IAssetsProvider>("Implementations.Frame.IAssetsProvider, Frame");
  engine::RegisterClass<AddressableInstantiateProvider>("Implementations.Frame.AddressableInstantiateProvider, Frame");
  engine::RegisterClass<AddressableLoadProvider>("Implementations.Frame.AddressableLoadProvider, Frame");
  engine::RegisterClass<ObjectInstantiateProvider>("Implementations.Frame.ObjectInstantiateProvider, Frame");
  engine::RegisterClass<AssetsServiceInstaller>("Implementations.Frame.AssetsServiceInstaller, Frame");
  engine::RegisterClass<AssetsManagerInstaller>("Implementations.Frame.AssetsManagerInstaller, Frame");
}

}  // namespace frame
