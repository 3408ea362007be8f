#pragma once
// The installers of the asset pipeline. Place AssetsServiceInstaller (with one of each
// provider in `_assetsProviders`) and AssetsManagerInstaller in the game scope.
#include <memory>
#include <vector>

#include "engine/di/Installer.h"
#include "frame/assets/IAssetsProvider.h"

namespace frame {

// Builds the asset service from `_assetsProviders` at install time (null entries are
// logged and left out). When the installers are injected, its Construct injects every
// provider, in order, which hands them the container.
class AssetsServiceInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Construct(engine::di::IObjectResolver& resolver);
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<IAssetsProvider>> _assetsProviders;
};

// Registers the asset manager (single instance, as itself). The provider classes are
// also registered as IAssetsProvider, one per scope; nothing resolves them.
class AssetsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
};

}  // namespace frame
