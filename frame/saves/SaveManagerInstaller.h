#pragma once
#include "engine/di/Installer.h"
#include "frame/saves/SavesConfig.h"

namespace frame {

// Registers the save store as an entry point with its configuration.
class SaveManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<SavesConfig> _savesConfig;
};

}  // namespace frame
