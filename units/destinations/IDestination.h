#pragma once
#include <string>

#include "engine/core/Trackable.h"
#include "engine/scene/Transform.h"

namespace units {

// A place in a level the player may be sent to, registered under a key.
//
// The target's accessor carries a Get prefix because the component
// `DestinationTarget` implements it, and a C++ class cannot have a member of its own
// name.
class IDestination : public virtual engine::Trackable {
 public:
  // Where a pointer should point.
  virtual engine::Transform* GetDestinationTarget() const = 0;
  virtual const std::string& DestinationKey() const = 0;
};

}  // namespace units
