#pragma once
// World-space collision shapes and the exact tests between them (used by the
// physics world; game code goes through colliders and Physics queries).
//
// Promises: overlap tests are exact for every pair of box (oriented), sphere and
// capsule, up to float rounding; touching counts as overlapping. `margin` widens the
// test by that distance (contacts between solid colliders use a small one).
#include <optional>

#include "engine/core/Math.h"

namespace engine::physics {

enum class ShapeKind { Box, Sphere, Capsule };

struct Aabb {
  Vector3 min{0.0f};
  Vector3 max{0.0f};
  bool Overlaps(const Aabb& o, float margin = 0) const {
    return min.x <= o.max.x + margin && o.min.x <= max.x + margin && min.y <= o.max.y + margin &&
           o.min.y <= max.y + margin && min.z <= o.max.z + margin && o.min.z <= max.z + margin;
  }
};

struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vector3 center{0.0f};
  Quaternion rotation = math::Identity;  // box
  Vector3 halfExtents{0.0f};             // box
  float radius = 0;                      // sphere, capsule
  Vector3 a{0.0f}, b{0.0f};              // capsule: the ends of its inner segment
  Aabb bounds;

  static WorldShape Box(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents);
  static WorldShape Sphere(const Vector3& center, float radius);
  static WorldShape Capsule(const Vector3& a, const Vector3& b, float radius);
};

bool Overlap(const WorldShape& s, const WorldShape& t, float margin = 0);

struct ShapeContact {
  Vector3 point{0.0f};   // where they touch (on the other shape for a capsule core)
  Vector3 normal{0.0f};  // out of the other shape, towards the first
  float depth = 0;       // how far the first reaches into the other (negative: the gap)
};
// The contact of a capsule core (segment a-b with `radius`; a sphere when a == b) with
// the shape `s`.
ShapeContact SegmentContact(const WorldShape& s, const Vector3& a, const Vector3& b, float radius);
// The least push that takes `s` out of `t`: along `normal` by `depth`. Exact for
// spheres and capsules; for boxes the least overlap over the separating axes.
ShapeContact Penetration(const WorldShape& s, const WorldShape& t);
// The point of the shape nearest to `p` (p itself when inside).
Vector3 ClosestPoint(const WorldShape& s, const Vector3& p);
bool Contains(const WorldShape& s, const Vector3& p);

struct RayHit {
  float distance = 0;
  Vector3 normal{0.0f};
};
// The first crossing of the shape's surface by the ray (unit `direction`) within
// `maxDistance`; a ray that starts inside the shape hits nothing.
std::optional<RayHit> Raycast(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance);

}  // namespace engine::physics
