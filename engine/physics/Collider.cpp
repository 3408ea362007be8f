/*
 * Turns each collider's local fields and its object's transform into a world-space shape, and
 * keeps the physics world informed of it. GetWorldShape places the center and leaves the rest to
 * the subclass's BuildShape; bounds and closest points derive from that result. Enabling registers
 * the collider, disabling removes it, and shape changes in between are passed to the tracking
 * world.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace engine {

// Searched on every call, so a change of parent or body needs no update here.
Rigidbody* Collider::AttachedRigidbody() const { return GetGameObject().GetComponentInParent<Rigidbody>(); }

physics::WorldShape Collider::GetWorldShape() const {
  const Transform& t = GetTransform();
  Vector3 position = t.Position();
  Quaternion rotation = t.Rotation();
  Vector3 scale = t.LossyScale();
  // Scale comes first, then rotation, then position: center (0, 1, 0) at scale 2, turned 90
  // degrees about z, lands at (-2, 0, 0) from the object.
  return BuildShape(position + rotation * (scale * center_), rotation, scale);
}

Bounds Collider::GetBounds() const {
  physics::Aabb box = GetWorldShape().bounds;
  return Bounds{(box.min + box.max) * 0.5f, box.max - box.min};
}

Vector3 Collider::ClosestPoint(const Vector3& point) const { return physics::ClosestPoint(GetWorldShape(), point); }

void Collider::OnEnable() { PhysicsWorld::Of(World::Current()).Add(*this); }

void Collider::ShapeChanged() {
  // An untracked collider has nobody to notify.
  if (tracker_) tracker_->ShapeChanged(*this);
}

void Collider::OnDisable() {
  // The weak pointer allows for a physics world that is gone before the collider is disabled.
  if (auto physics = physics_.lock()) physics->Remove(*this);
}

void Collider::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("isTrigger", isTrigger_);
  archive.Field("center", center_);
  // Loading writes the fields without their setters, so the change is announced here.
  ShapeChanged();
}

physics::WorldShape BoxCollider::BuildShape(const Vector3& worldCenter, const Quaternion& rotation,
                                            const Vector3& scale) const {
  // The absolute value keeps half extents positive under mirroring: size (1, 2, 1) at scale (-2,
  // 1, 1) gives (1, 1, 0.5).
  return physics::WorldShape::Box(worldCenter, rotation, glm::abs(scale * size_) * 0.5f);
}

void BoxCollider::Serialize(Archive& archive) {
  Collider::Serialize(archive);
  archive.Field("size", size_);
}

physics::WorldShape SphereCollider::BuildShape(const Vector3& worldCenter, const Quaternion&, const Vector3& scale) const {
  Vector3 s = glm::abs(scale);
  return physics::WorldShape::Sphere(worldCenter, std::fabs(radius_) * std::max({s.x, s.y, s.z}));
}

void SphereCollider::Serialize(Archive& archive) {
  Collider::Serialize(archive);
  archive.Field("radius", radius_);
}

physics::WorldShape CapsuleCollider::BuildShape(const Vector3& worldCenter, const Quaternion& rotation,
                                                const Vector3& scale) const {
  // Clamped because the axis indexes vectors below.
  int axis = std::clamp(direction_, 0, 2);
  Vector3 s = glm::abs(scale);
  // The modulo picks the two axes across the capsule. For direction 1, radius 0.5, height 2 and
  // scale (1, 3, 2), the radius becomes 1, the height 6, and the segment ends lie 2 from the
  // center.
  float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float radius = std::fabs(radius_) * radial;
  float height = std::max(std::fabs(height_) * s[axis], 2 * radius);
  Vector3 local{0.0f};
  local[axis] = 1;
  Vector3 half = rotation * local * (height * 0.5f - radius);
  return physics::WorldShape::Capsule(worldCenter - half, worldCenter + half, radius);
}

void CapsuleCollider::Serialize(Archive& archive) {
  Collider::Serialize(archive);
  archive.Field("radius", radius_);
  archive.Field("height", height_);
  archive.Field("direction", direction_);
}

}  // namespace engine
