#pragma once
#include "engine/di/Installer.h"
#include "presentation/screens/UiConfig.h"

namespace presentation {

// Registers the screen manager as an entry point with its configuration ("uiConfig").
class UiManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<UiConfig> _uiConfig;
};

}  // namespace presentation
