#pragma once
// Rigid bodies: objects that the physics step moves.
//
// The model is deliberately simple (documented so that nobody relies on more):
// - Each physics step (0.02 s of scaled time), a pending MovePosition / MoveRotation is
//   applied first (for any body; it replaces that step's integration). Otherwise a
//   non-kinematic body integrates: velocity += gravity (when useGravity) and the
//   accumulated forces over mass, times the step; drag damps it; the position moves by
//   velocity and the rotation by the angular velocity (radians per second).
// - Ground: a non-kinematic body stops falling on the ground plane (y = 0 unless the
//   physics world says otherwise) or on the top of the world bounding box of any solid
//   (non-trigger) collider that is not its own, lies under it and was below its lowest
//   point before the step. Its lowest point is the bottom of its own solid colliders'
//   bounding boxes (its position without any). On support the downward velocity ends,
//   sideways motion and spin are slowed by friction, and a slow body comes to rest.
// - Solid contacts (walls, other bodies) push a non-kinematic body out and stop its
//   motion into them, after the move (see PhysicsWorld.h); a contact whose normal
//   points mostly up also counts as support.
// - Force and Acceleration modes accumulate until the next physics step; Impulse and
//   VelocityChange change the velocity at once. Kinematic bodies ignore forces.
//   Forces at a position also spin the body (unit inertia per unit mass).
// - Serialized fields: "mass", "drag", "angularDrag", "useGravity", "isKinematic".
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic) { isKinematic_ = kinematic; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use) { useGravity_ = use; }
  float Mass() const { return mass_; }
  void SetMass(float mass);  // kept above a tiny positive minimum
  float Drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }

  Vector3 Velocity() const { return velocity_; }
  void SetVelocity(const Vector3& v) { velocity_ = v; }
  Vector3 AngularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const Vector3& w) { angularVelocity_ = w; }

  // The object's world placement; the setters move it at once (a teleport).
  Vector3 Position() const;
  Quaternion Rotation() const;
  void SetPosition(const Vector3& position);
  void SetRotation(const Quaternion& rotation);
  // Moves the body there in the next physics step (the last call before it wins).
  void MovePosition(const Vector3& position) { pendingPosition_ = position; }
  void MoveRotation(const Quaternion& rotation) { pendingRotation_ = rotation; }

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);

  // Standing on a support after the last physics step.
  bool IsGrounded() const { return grounded_; }

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void AddAngular(const Vector3& force, const Vector3& position, ForceMode mode);

  bool isKinematic_ = false;
  bool useGravity_ = true;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  Vector3 velocity_{0.0f};
  Vector3 angularVelocity_{0.0f};
  Vector3 accumulatedAcceleration_{0.0f};  // forces over mass, plus accelerations
  Vector3 accumulatedAngular_{0.0f};
  std::optional<Vector3> pendingPosition_;
  std::optional<Quaternion> pendingRotation_;
  bool grounded_ = false;
  std::weak_ptr<PhysicsWorld> physics_;
  int slot_ = -1;
};

}  // namespace engine
