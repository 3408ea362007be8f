#pragma once
#include "engine/core/Trackable.h"
#include "fundamentals/behaviours/IImplementor.h"

namespace fundamentals {

// A configured action with an undo, authored inside serialized lists and run by
// handlers, interaction zones, tutorial steps and conditions, which pass themselves as
// the implementor. A behaviour may take dependencies through a Construct method; its
// owner injects it (see BehaviourGroup).
class IBehaviour : public virtual engine::Trackable {
 public:
  // Undoes or stops the action.
  virtual void Interrupt(IImplementor& implementor) = 0;
  virtual void Perform(IImplementor& implementor) = 0;
};

}  // namespace fundamentals
