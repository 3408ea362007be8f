#pragma once
// The steering input: a stick direction and whether a finger holds it.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Trackable.h"

namespace units {

class IInputProvider : public virtual engine::Trackable {
 public:
  engine::Event<> OnInputUp;
  engine::Event<> OnInputDown;

  virtual bool InputStarted() const = 0;
  // Length 0 to 1; zero while no finger holds the stick.
  virtual engine::Vector2 Axis() const = 0;
  virtual void EnableInput() = 0;
  // Releases a held stick first (raising OnInputUp), then ignores it until enabled.
  virtual void DisableInput() = 0;
};

}  // namespace units
