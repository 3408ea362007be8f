#pragma once
#include <memory>

#include "engine/di/Installer.h"
#include "frame/loading/LoadingManager.h"

namespace frame {

// Registers the loading manager as an entry point with the screen's contract under
// "loadingScreenContract". The manager has no entry-point steps: it is made when the
// levels manager first needs it.
class LoadingManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  std::shared_ptr<LoadingScreenContract> _loadingScreenContract;
};

}  // namespace frame
