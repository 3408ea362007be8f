#pragma once
// A behaviour attached to a state of an animator controller. The controller holds the
// configured ones; every animator playing the controller gets its own copies (made
// from their serialized fields), so state kept in a behaviour is per animator.
//
// The animator calls, with the layer index: OnStateEnter at the start of the
// transition into the state (or when a layer enters its default state), OnStateExit at
// the start of the transition out of it; the old state's exit comes before the new
// state's enter.
#include "engine/core/Trackable.h"

namespace engine {

class Animator;

class StateMachineBehaviour : public virtual Trackable {
 public:
  virtual void OnStateEnter(Animator& /*animator*/, int /*layerIndex*/) {}
  virtual void OnStateExit(Animator& /*animator*/, int /*layerIndex*/) {}
};

}  // namespace engine
