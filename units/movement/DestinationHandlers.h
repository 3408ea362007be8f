#pragma once
// Destination handlers: on the unit's object, they move the body towards the unit's
// DestinationPointAttribute, drive the animator's "MovementSpeed" (always damped over
// 0.1 s with the frame's time step) and keep the MovingEffectAttribute and
// DestinationReachedEffect markers. The attributes are fetched at creation (Awake);
// a handler whose unit lacks one does nothing. Each acts only while active
// (IsActive): deactivated, it leaves the unit where it stands.
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/Transform.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "units/movement/IMovementBehaviour.h"
#include "units/units/UnitAttributes.h"

namespace units {

inline constexpr const char* MovementSpeedParameter = "MovementSpeed";
inline constexpr float MovementSpeedDampTime = 0.1f;

// The base of the handlers that move a unit by a strategy; the unit counts as
// arrived within `_stopDistance`.
class DestinationAttributeHandler : public fundamentals::AttributeHandler {
 public:
  void SetStopDistance(float distance) { _stopDistance = distance; }
  void Serialize(engine::Archive& archive) override;

 protected:
  // The creation step: the destination (variables tag) and the movement speed
  // (characteristics tag). Subclasses that extend it call it first.
  void Awake() override;

  float _stopDistance = 0;
  std::shared_ptr<DestinationPointAttribute> _destinationAttribute;
  std::shared_ptr<MovementSpeedAttribute> _movementSpeedAttribute;
};

// The player's handler, every frame: beyond the stop distance and with a speed
// multiplier above 0, moves the character controller along the offset to the
// destination at speed x multiplier x clamp(offset . forward, _minMovementSpeed, 1),
// turning towards it by rotation speed x frame time; otherwise it stops.
class CCDestinationAttributeHandler : public DestinationAttributeHandler {
 public:
  void SetController(engine::Ref<engine::CharacterController> controller) { _controller = std::move(controller); }
  void SetAnimator(engine::Ref<engine::Animator> animator) { _animator = std::move(animator); }
  void SetMinMovementSpeed(float share) { _minMovementSpeed = share; }
  float CurrentSpeed() const { return _currentSpeed; }

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;
  void Update() override;

  engine::Ref<engine::CharacterController> _controller;
  engine::Ref<engine::Animator> _animator;
  float _minMovementSpeed = 0;
  std::shared_ptr<SpeedMultiplierAttribute> _speedMultiplierAttribute;
  std::shared_ptr<RotationSpeedAttribute> _rotationSpeedAttribute;
  std::shared_ptr<IMovementBehaviour> _movementBehaviour;
  float _currentSpeed = 0;
};

// The visitors' handler: hands the destination to the navigation agent (every write
// of it while enabled, and each frame when it differs from the agent's), and keeps
// one DestinationReachedEffect while the agent's remaining distance is within its
// stopping distance + 0.1. The agent's own settings govern speed and turning.
class NavigationDestinationAttributeHandler : public fundamentals::AttributeHandler {
 public:
  static constexpr float ReachedTolerance = 0.1f;

  void SetAgent(engine::Ref<engine::NavMeshAgent> agent) { _agent = std::move(agent); }
  void SetAnimator(engine::Ref<engine::Animator> animator) { _animator = std::move(animator); }

  void HandleValueChanges(const engine::Vector3& point);

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  engine::Ref<engine::NavMeshAgent> _agent;
  engine::Ref<engine::Animator> _animator;
  std::shared_ptr<DestinationPointAttribute> _destinationAttribute;
  bool _isDestinationReached = false;
};

// The construction elevator's cabin, every physics step: the movement speed is the
// time in seconds for a run over the whole shaft (_startPoint to _endPoint), whatever
// the length of the actual run; MovingEffectAttribute is present while it moves.
class ElevatorDestinationAttributeHandler : public DestinationAttributeHandler {
 public:
  void SetMovementBehaviour(std::shared_ptr<IMovementBehaviour> behaviour) { _movementBehaviour = std::move(behaviour); }
  void SetShaft(engine::Ref<engine::Transform> startPoint, engine::Ref<engine::Transform> endPoint) {
    _startPoint = std::move(startPoint);
    _endPoint = std::move(endPoint);
  }

  void Serialize(engine::Archive& archive) override;

 protected:
  void FixedUpdate() override;

  std::shared_ptr<IMovementBehaviour> _movementBehaviour;
  engine::Ref<engine::Transform> _startPoint;
  engine::Ref<engine::Transform> _endPoint;
};

// Every physics step beyond the stop distance: the strategy moves the body by
// movement speed x step time. No markers, no animator.
class SimpleDestinationAttributeHandler : public DestinationAttributeHandler {
 public:
  void SetMovementBehaviour(std::shared_ptr<IMovementBehaviour> behaviour) { _movementBehaviour = std::move(behaviour); }

  void Serialize(engine::Archive& archive) override;

 protected:
  void FixedUpdate() override;

  std::shared_ptr<IMovementBehaviour> _movementBehaviour;
};

}  // namespace units
