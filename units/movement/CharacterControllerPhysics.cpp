/*
 * Keeps one fall velocity between frames, which Update turns into a controller move through Fall,
 * while collider hits go the other way and become impulses on the bodies touched. Awake looks up
 * the controller; without one, Fall does nothing.
 */
#include "units/movement/CharacterControllerPhysics.h"

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace units {

namespace math = engine::math;
using engine::Vector3;

void CharacterControllerPhysics::Awake() { _controller = GetGameObject().GetComponent<engine::CharacterController>(); }

void CharacterControllerPhysics::Update() {
  if (useGravity) Fall();
}

void CharacterControllerPhysics::Fall() {
  engine::CharacterController* controller = _controller.Get();
  if (!controller) return;
  float dt = engine::Time::DeltaTime();
  // On the ground the velocity is replaced, not added to, so the speed of a finished fall is not
  // carried into the next one.
  if (controller->IsGrounded())
    _fallVelocity = math::Up * dt;
  else
    _fallVelocity += math::Up * engine::Physics::Gravity().y * gravityMultiplier * dt;
  // Time enters twice: with gravity -10, multiplier 1 and dt 0.1, a fall from rest reaches
  // velocity -1 and moves by -0.1.
  controller->Move(_fallVelocity * dt);
}

void CharacterControllerPhysics::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  engine::Rigidbody* body = hit.rigidbody.Get();
  engine::GameObject* other = hit.gameObject();
  if (!body || !other) return;
  Vector3 position = GetTransform().Position();
  Vector3 direction = other->GetTransform().Position() - position;
  // Height is dropped before normalising, so the full `pushStrength` stays horizontal.
  direction.y = 0;
  body->AddForceAtPosition(math::Normalize(direction) * pushStrength, position, engine::ForceMode::VelocityChange);
}

void CharacterControllerPhysics::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("useGravity", useGravity);
  archive.Field("pushStrength", pushStrength);
  archive.Field("gravityMultiplier", gravityMultiplier);
}

}  // namespace units
