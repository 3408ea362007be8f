#pragma once
#include "engine/di/Installer.h"

namespace fundamentals {

// Registers the one DataManager, resolvable as itself.
class DataManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
};

}  // namespace fundamentals
