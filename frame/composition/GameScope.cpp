/*
 * Starts the game in steps: the scope is set up without building, the bootstrap controller's Start
 * builds it, and a separate component loads the start scene. Configure and Construct walk the same
 * two serialized lists, first to register and later to inject.
 */
#include "frame/composition/GameScope.h"

#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"

namespace frame {

GameScope::GameScope() {
  // Leaves the build to BootstrapController::Start.
  autoRun = false;
  SetAsRoot();
}

void GameScope::Awake() {
  engine::World::Current().DontDestroyOnLoad(GetGameObject());
  LifetimeScope::Awake();
}

void GameScope::Configure(engine::di::ContainerBuilder& builder) {
  // Empty list entries are skipped, here and in Construct.
  for (auto& installer : _servicesInstallers)
    if (installer) installer->Install(builder);
  for (auto& installer : _managersInstallers)
    if (installer) installer->Install(builder);
}

void GameScope::Construct(engine::di::IObjectResolver& resolver) {
  // The installers come from the serialized lists and not from the container, so they are injected
  // by hand.
  for (auto& installer : _servicesInstallers)
    if (installer) resolver.Inject(*installer);
  for (auto& installer : _managersInstallers)
    if (installer) resolver.Inject(*installer);
}

void GameScope::Serialize(engine::Archive& archive) {
  LifetimeScope::Serialize(archive);
  archive.Field("_servicesInstallers", _servicesInstallers);
  archive.Field("_managersInstallers", _managersInstallers);
}

void BootstrapController::Serialize(engine::Archive& archive) { archive.Field("_gameScope", _gameScope); }

void BootstrapController::Start() {
  // A missing scope is only logged; nothing is built.
  if (GameScope* scope = _gameScope.Get())
    scope->Build();
  else
    engine::Log::Error("BootstrapController: no game scope to build");
}

void LoadInitialScene::Serialize(engine::Archive& archive) { archive.Field("_loadingScene", _loadingScene); }

void LoadInitialScene::Start() {
  // Nothing waits for the result: the start scene replaces this one.
  _loadingScene.LoadSceneAsync(engine::LoadSceneMode::Single, true, 100);
}

}  // namespace frame
