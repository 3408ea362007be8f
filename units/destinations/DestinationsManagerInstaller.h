#pragma once
#include "engine/di/Installer.h"
#include "units/destinations/DestinationsConfig.h"

namespace units {

// Registers the destinations manager as a single-instance entry point, resolvable as
// itself, with its configuration ("destinationsConfig").
class DestinationsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<DestinationsConfig> _destinationsConfig;
};

}  // namespace units
