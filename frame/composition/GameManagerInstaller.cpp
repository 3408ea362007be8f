/*
 * Clones the template, takes the relay component from the copy and hands it to the game manager's
 * registration.
 */
#include "frame/composition/GameManagerInstaller.h"

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"
#include "frame/composition/GameManager.h"

namespace frame {

void GameManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  engine::Ref<GameEventsProvider> provider;
  if (engine::GameObject* prefab = _prefab.Get()) {
    engine::GameObject* copy = engine::Addressables::Clone(*prefab);
    if (copy) provider = engine::Ref<GameEventsProvider>(copy->GetComponent<GameEventsProvider>());
  }
  if (!provider) engine::Log::Error("GameManagerInstaller: the template holds no GameEventsProvider");
  // Registration goes ahead even after the error, with an empty Ref that Construct accepts. The
  // parameter name must match the one in GameManager::Construct.
  builder.RegisterEntryPoint<GameManager>(engine::di::Lifetime::Singleton).WithParameter("gameEventsProvider", provider);
}

void GameManagerInstaller::Serialize(engine::Archive& archive) { archive.Field("_prefab", _prefab); }

}  // namespace frame
