#pragma once
// Gravity and pushing for a character controller on the same object: every frame,
// with `useGravity`, the controller falls (a grounded one gets a small upward speed of
// one frame's time, so it settles on the ground again); rigid bodies its moves run
// into are pushed away horizontally with a velocity change of `pushStrength`.
#include "engine/physics/CharacterController.h"
#include "engine/scene/Component.h"

namespace units {

class CharacterControllerPhysics : public engine::Component, public engine::IControllerColliderHitHandler {
 public:
  bool useGravity = true;
  float pushStrength = 1;
  float gravityMultiplier = 1;

  engine::CharacterController* Controller() const { return _controller.Get(); }
  engine::Vector3 FallVelocity() const { return _fallVelocity; }

  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Fall();

  engine::Ref<engine::CharacterController> _controller;
  engine::Vector3 _fallVelocity{0.0f};
};

}  // namespace units
