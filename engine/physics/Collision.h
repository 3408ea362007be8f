#pragma once
// What a contact notice and a ray cast report.
#include "engine/core/Math.h"
#include "engine/core/Trackable.h"

namespace engine {

class Collider;
class Rigidbody;

// Passed to OnCollisionEnter: the other side of a contact between two solid colliders.
struct Collision {
  Ref<Collider> collider;    // the other collider
  Ref<Rigidbody> rigidbody;  // the other collider's rigid body, if any
  int layer = 0;             // the layer of the other collider's object
  Vector3 point{0.0f};       // where the two touch (approximate for deep overlaps)
  Vector3 normal{0.0f};      // from the other collider towards this one
};

struct RaycastHit {
  Ref<Collider> collider;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0;
};

}  // namespace engine
