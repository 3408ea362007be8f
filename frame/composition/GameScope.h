#pragma once
// The game scope: the one scope of the run, kept across scene changes. Building it runs
// every installer of the services list, then of the managers list, in list order.
// It does not build itself: the bootstrap controller builds it when it starts.
#include <memory>
#include <vector>

#include "engine/assets/AssetReference.h"
#include "engine/di/LifetimeScope.h"
#include "engine/di/Installer.h"

namespace frame {

class GameScope : public engine::di::LifetimeScope {
 public:
  GameScope();

  void Configure(engine::di::ContainerBuilder& builder) override;
  // Injects the installers (services first), after every manager is initialized.
  void Construct(engine::di::IObjectResolver& resolver);
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<engine::di::IInstaller>> _servicesInstallers;
  std::vector<std::shared_ptr<engine::di::IInstaller>> _managersInstallers;

 protected:
  void Awake() override;
};

// Builds the game scope when it starts.
class BootstrapController : public engine::Component {
 public:
  void Serialize(engine::Archive& archive) override;
  engine::Ref<GameScope> _gameScope;

 protected:
  void Start() override;
};

// In the first scene: replaces it by the start scene when it starts.
class LoadInitialScene : public engine::Component {
 public:
  void Serialize(engine::Archive& archive) override;
  engine::AssetReference _loadingScene;

 protected:
  void Start() override;
};

}  // namespace frame
