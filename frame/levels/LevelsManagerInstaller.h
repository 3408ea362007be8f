#pragma once
#include "engine/di/Installer.h"
#include "frame/levels/LevelsConfig.h"

namespace frame {

// Registers the levels manager as an entry point with its configuration under
// "levelsConfig".
class LevelsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<LevelsConfig> _levelsConfig;
};

}  // namespace frame
