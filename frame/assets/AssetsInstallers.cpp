/*
 * Puts the asset pipeline into the container: one installer wraps its serialized list of providers
 * in a service, the other registers the manager that uses it.
 */
#include "frame/assets/AssetsInstallers.h"

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AddressableLoadProvider.h"
#include "frame/assets/AssetsManager.h"
#include "frame/assets/AssetsService.h"
#include "frame/assets/ObjectInstantiateProvider.h"

namespace frame {

void AssetsServiceInstaller::Install(engine::di::ContainerBuilder& builder) {
  std::vector<std::shared_ptr<IAssetsProvider>> providers;
  // Empty entries are dropped here because the AssetsService constructor throws on a null
  // provider. It also throws when two providers serve the same contract type, and that ends the
  // install.
  for (const auto& provider : _assetsProviders)
    if (provider)
      providers.push_back(provider);
    else
      engine::Log::Error("AssetsServiceInstaller: an entry of _assetsProviders is empty");
  std::shared_ptr<IAssetsService> service = std::make_shared<AssetsService>(providers);
  builder.RegisterInstance(service);
}

void AssetsServiceInstaller::Construct(engine::di::IObjectResolver& resolver) {
  // The container did not create these providers, so they are injected by hand. The service shares
  // the same objects, so it sees them injected too.
  for (const auto& provider : _assetsProviders)
    if (provider) resolver.Inject(*provider);
}

void AssetsServiceInstaller::Serialize(engine::Archive& archive) {
  archive.Field("_assetsProviders", _assetsProviders);
}

void AssetsManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  using engine::di::Lifetime;
  builder.Register<AddressableInstantiateProvider>(Lifetime::Scoped).As<IAssetsProvider>();
  builder.Register<AddressableLoadProvider>(Lifetime::Scoped).As<IAssetsProvider>();
  builder.Register<ObjectInstantiateProvider>(Lifetime::Scoped).As<IAssetsProvider>();
  builder.Register<AssetsManager>(Lifetime::Singleton);
}

}  // namespace frame
