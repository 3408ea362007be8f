#pragma once
// A character controller: an upright capsule that moves its own object by explicit
// moves, blocked by solid colliders, with no rigid body.
//
// Promises:
// - The capsule stands upright whatever the object's rotation: "center" (local, turned
//   and scaled like a point of the object), "radius" (scaled by the larger horizontal
//   scale), "height" (total, caps included, scaled by the vertical scale; never less
//   than the diameter).
// - Move(motion) moves the object by `motion` unless a solid (non-trigger), enabled
//   collider blocks it; colliders of the controller's own object and its children
//   never block it, nor do triggers. The move runs in three passes: up (the upward
//   part, plus `stepOffset` when there is a sideways part), sideways, down (the
//   downward part, plus what the up pass rose for the step), so ledges up to
//   `stepOffset` high are climbed and the controller keeps to the ground when walking
//   down small steps. A blocking surface stops the motion into it and the rest slides
//   along it: walls (surfaces steeper than `slopeLimit`) are never climbed sideways;
//   walkable ground ends the down pass. The physics world's ground plane (when it has
//   one) is walkable ground under everything. A motion shorter than
//   `minMoveDistance` moves nothing. A disabled controller does not move.
// - A move that does not go up (a too short one included) ends by settling onto
//   walkable ground that lies within `skinWidth` under the capsule.
// - A move that ends where it started does not set the transform (no placement
//   notice; a child's local position is kept as it was).
// - After a move: GetCollisionFlags() tells which sides touched something;
//   IsGrounded() is true when walkable ground was met during the move. Velocity() is
//   the displacement of the moves of the latest frame that had any (this frame or
//   the one before; zero after that) over that frame's time.
// - Hit notices: after each move, every component of the controller's object that
//   implements IControllerColliderHitHandler gets one notice per collider met
//   (the first contact with it), in the order they were met. The ground plane sends
//   none. An exception in a handler is logged.
// - In the physics step it counts as a kinematic body: triggers it overlaps get enter
//   and exit notices, as with a kinematic rigid body.
// - Serialized fields: "isTrigger" and "center" (the collider's), "radius", "height",
//   "slopeLimit", "stepOffset", "skinWidth", "minMoveDistance".
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Trackable.h"
#include "engine/physics/Collider.h"

namespace engine {

class CharacterController;
class GameObject;

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
inline bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
  return (static_cast<unsigned>(flags) & static_cast<unsigned>(flag)) != 0;
}

// What a controller's move met.
struct ControllerColliderHit {
  Ref<CharacterController> controller;
  Ref<Collider> collider;    // the collider met
  Ref<Rigidbody> rigidbody;  // its attached rigid body, if any
  Vector3 point{0.0f};       // the contact point on the collider
  Vector3 normal{0.0f};      // the surface normal there, towards the controller
  Vector3 moveDirection{0.0f};  // the direction of the whole move (unit, or zero)
  float moveLength = 0;         // how far the move got

  GameObject* gameObject() const;
};

// Components that want the hit notices of the controller on their object.
class IControllerColliderHitHandler : public virtual Trackable {
 public:
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

class CharacterController : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
  }
  float Height() const { return height_; }
  void SetHeight(float height) {
    height_ = height;
    ShapeChanged();
  }
  // Degrees from the vertical: steeper surfaces are walls.
  float SlopeLimit() const { return slopeLimit_; }
  void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
  float StepOffset() const { return stepOffset_; }
  void SetStepOffset(float offset) { stepOffset_ = offset < 0 ? 0 : offset; }
  float SkinWidth() const { return skinWidth_; }
  void SetSkinWidth(float width) { skinWidth_ = width < 0 ? 0 : width; }
  float MinMoveDistance() const { return minMoveDistance_; }
  void SetMinMoveDistance(float distance) { minMoveDistance_ = distance < 0 ? 0 : distance; }

  // See the header. Returns the flags of this move.
  CollisionFlags Move(const Vector3& motion);
  // Moves at `speed` (units per second; its vertical part is ignored) for this
  // frame's time, falling under the physics world's gravity while not grounded.
  // Returns IsGrounded().
  bool SimpleMove(const Vector3& speed);

  bool IsGrounded() const { return grounded_; }
  CollisionFlags GetCollisionFlags() const { return flags_; }
  Vector3 Velocity() const;

  void Serialize(Archive& archive) override;

 protected:
  physics::WorldShape BuildShape(const Vector3& worldCenter, const Quaternion& rotation,
                                 const Vector3& scale) const override;
  bool ActsAsKinematicBody() const override { return true; }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float slopeLimit_ = 45.0f;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;

  float cosSlopeOf_ = -1;  // the slope limit cosSlope_ was taken for
  float cosSlope_ = 0;
  bool grounded_ = false;
  CollisionFlags flags_ = CollisionFlags::None;
  Vector3 fallVelocity_{0.0f};  // SimpleMove's
  Vector3 frameDisplacement_{0.0f};
  std::int64_t displacementFrame_ = -1;
  float displacementTime_ = 0;
};

}  // namespace engine
