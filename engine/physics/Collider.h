#pragma once
// Colliders: the shapes of scene objects for contacts and ray casts.
//
// Promises:
// - A collider takes part in physics while it is enabled and its object is active in
//   the hierarchy of a live scene. Disabling it, deactivating its object or destroying
//   it stops tracking it at once and sends no exit notice to either side (the engine's
//   rule): code that holds such a collider as "inside" must let it go itself.
//   Enabled again while overlapping, it gets a new enter notice.
// - The attached rigid body is the nearest Rigidbody on its object or a parent.
// - World shapes follow the transform (the physics world keeps them, recomputed when
//   the transform or a shape field changed): the box is oriented by the world rotation and
//   sized by the lossy scale; a sphere's radius scales by the largest scale component;
//   a capsule's radius by the larger of the two components across its axis and its
//   height by the one along it.
// - Serialized fields: "isTrigger", "center", and per shape "size"; "radius";
//   "radius", "height", "direction" (0 = x, 1 = y, 2 = z).
// A subclass that overrides OnEnable or OnDisable must call the Collider's.
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component, public PlacementWatcher {
 public:
  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }
  Vector3 Center() const { return center_; }
  void SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
  }

  Rigidbody* AttachedRigidbody() const;
  // The world-space bounding box and the world shape, as of now.
  Bounds GetBounds() const;
  physics::WorldShape GetWorldShape() const;
  // The point of the collider nearest to `point` (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& point) const;

  void Serialize(Archive& archive) override;

 protected:
  virtual physics::WorldShape BuildShape(const Vector3& worldCenter, const Quaternion& rotation,
                                         const Vector3& scale) const = 0;
  // A collider class that moves its own object (a character controller) answers
  // true: it then counts as a kinematic body for trigger contacts.
  virtual bool ActsAsKinematicBody() const { return false; }

  void OnEnable() override;
  void OnDisable() override;
  // Subclasses call it when a field of their shape changes.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  void OnPlacementChanged() override { ShapeChanged(); }

  bool isTrigger_ = false;
  Vector3 center_{0.0f};
  std::weak_ptr<PhysicsWorld> physics_;
  PhysicsWorld* tracker_ = nullptr;  // while tracked
  int slot_ = -1;
  int proxy_ = -1;
};

class BoxCollider : public Collider {
 public:
  Vector3 Size() const { return size_; }
  void SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
  }
  void Serialize(Archive& archive) override;

 protected:
  physics::WorldShape BuildShape(const Vector3& worldCenter, const Quaternion& rotation,
                                 const Vector3& scale) const override;

 private:
  Vector3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
  }
  void Serialize(Archive& archive) override;

 protected:
  physics::WorldShape BuildShape(const Vector3& worldCenter, const Quaternion& rotation,
                                 const Vector3& scale) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
  }
  // Total length along the axis, caps included; never less than the diameter.
  float Height() const { return height_; }
  void SetHeight(float height) {
    height_ = height;
    ShapeChanged();
  }
  int Direction() const { return direction_; }
  void SetDirection(int axis) {
    direction_ = axis;
    ShapeChanged();
  }
  void Serialize(Archive& archive) override;

 protected:
  physics::WorldShape BuildShape(const Vector3& worldCenter, const Quaternion& rotation,
                                 const Vector3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
