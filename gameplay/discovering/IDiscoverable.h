#pragma once
#include "engine/core/Event.h"
#include "engine/core/Trackable.h"

namespace gameplay {

class IDiscoverable;
using DiscoverableEvent = engine::Event<IDiscoverable&>;

// An object that turns from unbuilt to built once.
class IDiscoverable : public virtual engine::Trackable {
 public:
  // Raised once, when the object becomes built.
  virtual DiscoverableEvent& OnDiscovered() = 0;
  virtual float DiscoveringProgress() = 0;
  virtual bool IsDiscovered() = 0;
  virtual void Discover() = 0;
};

}  // namespace gameplay
