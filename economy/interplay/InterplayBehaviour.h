#pragma once
// What an interplay controller runs for the class of object it meets, and the marker
// component of areas that controllers react to.
#include <string>

#include "economy/interplay/IInterplayObject.h"
#include "engine/scene/Component.h"

namespace economy {

class IInterplayBehaviour : public virtual engine::Trackable {
 public:
  virtual void Interplay(IInterplayObject& interplayObject) = 0;
  virtual void Break(IInterplayObject& interplayObject) = 0;
};

// The base of configured behaviours, held by value inside a controller's table.
class InterplayBehaviour : public IInterplayBehaviour {};

class LogBehaviour : public InterplayBehaviour {
 public:
  // Writes `_logText` at information level.
  void Interplay(IInterplayObject& interplayObject) override;
  void Break(IInterplayObject&) override {}
  void Serialize(engine::Archive& archive) override;

  std::string _logText;
};

// A marker for areas; space components of the hotel world derive from it.
class GameObjectSpace : public engine::Component, public virtual IInterplayObject {};

}  // namespace economy
