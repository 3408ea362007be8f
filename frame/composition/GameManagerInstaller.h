#pragma once
#include "engine/scene/GameObject.h"
#include "engine/di/Installer.h"

namespace frame {

// Makes the game-events relay from its template at install time and registers the
// game manager with it.
class GameManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::GameObject> _prefab;
};

}  // namespace frame
