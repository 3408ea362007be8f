#pragma once
#include "engine/di/Installer.h"

namespace fundamentals {

// Registers the one EventsManager, resolvable as itself.
class EventsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
};

}  // namespace fundamentals
