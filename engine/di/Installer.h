#pragma once
// The container's installer interface: a plain serialized object that registers one
// manager (or service) with the builder. The game scope holds lists of them.
#include "engine/core/Trackable.h"
#include "engine/di/Container.h"

namespace engine::di {

class IInstaller : public virtual Trackable {
 public:
  virtual void Install(ContainerBuilder& builder) = 0;
};

}  // namespace engine::di
