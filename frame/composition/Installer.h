#pragma once
// An installer registers one manager (or service) with the container. Installers are
// plain serialized objects held in the game scope's two lists.
#include "engine/core/Trackable.h"
#include "engine/di/Container.h"

namespace frame {

class IInstaller : public virtual engine::Trackable {
 public:
  virtual void Install(engine::di::ContainerBuilder& builder) = 0;
};

}  // namespace frame
