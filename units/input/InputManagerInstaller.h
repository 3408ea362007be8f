#pragma once
#include "engine/di/Installer.h"

namespace units {

// Registers the one InputManager as an entry point, resolvable as itself.
class InputManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
};

}  // namespace units
