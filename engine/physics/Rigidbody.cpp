/*
 * Turns forces into changes of a body's velocities, or of the accumulators that wait for the
 * physics step. The placement is not stored here: position and rotation are read from and written
 * to the transform. OnEnable adds the body to the current world's PhysicsWorld, and OnDisable
 * removes it through the weak physics_ link.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace engine {
namespace {
constexpr float kMinMass = 1e-7f;
}

void Rigidbody::SetMass(float mass) { mass_ = mass < kMinMass ? kMinMass : mass; }

Vector3 Rigidbody::Position() const { return GetTransform().Position(); }
Quaternion Rigidbody::Rotation() const { return GetTransform().Rotation(); }
void Rigidbody::SetPosition(const Vector3& position) { GetTransform().SetPosition(position); }
void Rigidbody::SetRotation(const Quaternion& rotation) { GetTransform().SetRotation(rotation); }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic_) return;
  // Serialize hands mass_ to the archive without passing through SetMass, so the minimum is
  // applied again before the division.
  float mass = mass_ < kMinMass ? kMinMass : mass_;
  switch (mode) {
    case ForceMode::Force:
      accumulatedAcceleration_ += force / mass;
      break;
    case ForceMode::Acceleration:
      accumulatedAcceleration_ += force;
      break;
    case ForceMode::Impulse:
      velocity_ += force / mass;
      break;
    case ForceMode::VelocityChange:
      velocity_ += force;
      break;
  }
}

// Has no kinematic check of its own; AddForceAtPosition makes it before calling.
void Rigidbody::AddAngular(const Vector3& force, const Vector3& position, ForceMode mode) {
  // Unit inertia per unit mass: the spin is the lever arm times the linear change.
  Vector3 arm = position - Position();
  // With an arm of (1, 0, 0), a force of (0, 2, 0) and mass 2, turn is (0, 0, 2) and Impulse adds
  // (0, 0, 1) to the spin.
  Vector3 turn = glm::cross(arm, force);
  float mass = mass_ < kMinMass ? kMinMass : mass_;
  switch (mode) {
    case ForceMode::Force:
      accumulatedAngular_ += turn / mass;
      break;
    case ForceMode::Acceleration:
      accumulatedAngular_ += turn;
      break;
    case ForceMode::Impulse:
      angularVelocity_ += turn / mass;
      break;
    case ForceMode::VelocityChange:
      angularVelocity_ += turn;
      break;
  }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  if (isKinematic_) return;
  AddForce(force, mode);
  AddAngular(force, position, mode);
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(World::Current()).Add(*this); }

void Rigidbody::OnDisable() {
  // physics_ is weak, so a body that outlives its physics world skips the removal.
  if (auto physics = physics_.lock()) physics->Remove(*this);
}

void Rigidbody::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("mass", mass_);
  archive.Field("drag", drag_);
  archive.Field("angularDrag", angularDrag_);
  archive.Field("useGravity", useGravity_);
  archive.Field("isKinematic", isKinematic_);
}

}  // namespace engine
