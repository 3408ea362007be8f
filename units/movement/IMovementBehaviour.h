#pragma once
// A movement strategy: moves one kind of body by one step. Handlers hold one and call
// it once per frame or physics step.
#include "engine/core/Math.h"
#include "engine/core/Trackable.h"

namespace units {

class IMovementBehaviour : public virtual engine::Trackable {
 public:
  // Towards `point`, by at most `speed` in this step (the navigation-agent and
  // rigid-body strategies read `speed` as units per second).
  virtual void MoveToPoint(const engine::Vector3& point, float speed) = 0;
  // Along `direction` (normalised here) by `speed` in this step.
  virtual void MoveInDirection(const engine::Vector3& direction, float speed) = 0;
};

}  // namespace units
