/*
 * Turns a unit's destination attribute into motion in four ways: a character controller steered
 * per frame, a navigation agent that is given the point, and two strategy-driven bodies moved in
 * physics steps. Awake caches shared pointers to the attributes, and the update methods read their
 * current values from these, so a changed destination or speed takes effect without another
 * lookup. The character controller and elevator handlers mark motion with MovingEffectAttribute,
 * while the agent handler marks arrival with DestinationReachedEffect.
 */
#include "units/movement/DestinationHandlers.h"

#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/utilities/AnimatorTools.h"
#include "fundamentals/utilities/Extensions.h"
#include "fundamentals/utilities/TransformExtensions.h"
#include "units/movement/MovementStrategies.h"

namespace units {

namespace math = engine::math;
using engine::Vector3;
using fundamentals::CharacteristicsTag;
using fundamentals::EffectsTag;
using fundamentals::VariablesTag;

namespace {

void SetMovementSpeed(engine::Animator* animator, float value) {
  // The damping uses the frame's time step, so this is meant to be called from Update rather than
  // from a physics step.
  if (animator) animator->SetFloat(MovementSpeedParameter, value, MovementSpeedDampTime, engine::Time::DeltaTime());
}

template <class Marker>
void AddMarker(fundamentals::IAttributable& attributable) {
  // The handlers call this on each moving step, so the test keeps one marker instead of adding
  // another every time.
  if (!attributable.ContainAttribute<EffectsTag, Marker>()) attributable.AddAttribute<EffectsTag, Marker>();
}

}  // namespace

// ---------------------------------------------------------------- base

void DestinationAttributeHandler::Awake() {
  fundamentals::IAttributable* attributable = _attributable.Get();
  // Leaves both attribute pointers empty, which the update methods test for before they move
  // anything.
  if (!attributable) return;
  _destinationAttribute = attributable->GetAttribute<VariablesTag, DestinationPointAttribute>();
  _movementSpeedAttribute = attributable->GetAttribute<CharacteristicsTag, MovementSpeedAttribute>();
}

void DestinationAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_stopDistance", _stopDistance);
}

// ---------------------------------------------------------------- character controller

void CCDestinationAttributeHandler::Awake() {
  // The base call fetches the destination and movement speed, which Update needs along with the
  // two attributes added here.
  DestinationAttributeHandler::Awake();
  if (fundamentals::IAttributable* attributable = _attributable.Get()) {
    _speedMultiplierAttribute = attributable->GetAttribute<VariablesTag, SpeedMultiplierAttribute>();
    _rotationSpeedAttribute = attributable->GetAttribute<CharacteristicsTag, RotationSpeedAttribute>();
  }
  // Created even when there is no attributable, so Update can call the strategy without testing it
  // for null.
  _movementBehaviour = std::make_shared<CharacterControllerMovement>(_controller);
}

void CCDestinationAttributeHandler::Update() {
  if (!IsActive()) return;
  fundamentals::IAttributable* attributable = _attributable.Get();
  engine::CharacterController* controller = _controller.Get();
  if (!attributable || !controller || !_destinationAttribute || !_movementSpeedAttribute ||
      !_speedMultiplierAttribute || !_rotationSpeedAttribute)
    return;

  const float dt = engine::Time::DeltaTime();
  const Vector3 destination = _destinationAttribute->Value();
  engine::Transform& body = controller->GetTransform();
  const float multiplier = _speedMultiplierAttribute->Value();
  // The distance is three-dimensional, so a difference in height alone can keep the unit moving.
  if (math::Distance(body.Position(), destination) > _stopDistance && multiplier > 0) {
    // Not normalised: a far destination ahead gives full speed, one aside or behind
    // the minimum share until the unit has turned.
    Vector3 offset = destination - GetTransform().Position();
    const float speed = _movementSpeedAttribute->Value();
    // With speed 5, multiplier 0.5 and a minimum of 0.2, a point 4 units straight ahead has dot 4,
    // clamped to 1, and gives 2.5; the same point behind has dot -4, raised to 0.2, and gives 0.5.
    // Straight ahead the share also shrinks within the last unit: at 0.6 away it is 0.6.
    float s = math::Clamp(math::Dot(offset, body.Forward()), _minMovementSpeed, 1.0f) * speed * multiplier;
    _currentSpeed = s;
    // The strategy normalises the offset, so `s * dt` alone sets the length of the step.
    _movementBehaviour->MoveInDirection(offset, s * dt);
    // Height is taken out of the look direction so that the body does not tilt towards a higher or
    // lower destination.
    fundamentals::TransformExtensions::LookInDirectionSmooth(body, fundamentals::Vector3Extensions::ExcludeY(offset),
                                                             _rotationSpeedAttribute->Value() * dt);
    SetMovementSpeed(_animator.Get(), fundamentals::AnimatorTools::GetAnimatorMovementParam(0.5f, speed, s));
    AddMarker<MovingEffectAttribute>(*attributable);
  } else {
    if (attributable->ContainAttribute<EffectsTag, MovingEffectAttribute>())
      attributable->RemoveAttribute<EffectsTag, MovingEffectAttribute>();
    // Sent on each idle frame, because a damped parameter needs repeated calls to come down to 0.
    SetMovementSpeed(_animator.Get(), 0);
  }
}

void CCDestinationAttributeHandler::Serialize(engine::Archive& archive) {
  // The strategy and the attribute pointers are not archived, since Awake builds or fetches them
  // again.
  DestinationAttributeHandler::Serialize(archive);
  archive.Field("_controller", _controller);
  archive.Field("_animator", _animator);
  archive.Field("_minMovementSpeed", _minMovementSpeed);
}

// ---------------------------------------------------------------- navigation agent

void NavigationDestinationAttributeHandler::Awake() {
  // Replaces the base step without a movement speed, as the agent has its own. It has to run
  // before OnEnable, which subscribes to the attribute found here.
  if (fundamentals::IAttributable* attributable = _attributable.Get())
    _destinationAttribute = attributable->GetAttribute<VariablesTag, DestinationPointAttribute>();
}

void NavigationDestinationAttributeHandler::OnEnable() {
  if (_destinationAttribute)
    _destinationAttribute->OnValueChanged.Subscribe<&NavigationDestinationAttributeHandler::HandleValueChanges>(this);
  fundamentals::IAttributable* attributable = _attributable.Get();
  // The flag starts from the marker really present, so a unit enabled with the effect does not get
  // a second one from Update.
  _isDestinationReached = attributable && attributable->ContainAttribute<EffectsTag, DestinationReachedEffect>();
}

void NavigationDestinationAttributeHandler::OnDisable() {
  if (_destinationAttribute)
    _destinationAttribute->OnValueChanged.Unsubscribe<&NavigationDestinationAttributeHandler::HandleValueChanges>(this);
}

void NavigationDestinationAttributeHandler::HandleValueChanges(const Vector3& point) {
  if (!IsActive()) return;
  engine::NavMeshAgent* agent = _agent.Get();
  // Passes a new point on at once. One that arrives while the handler is inactive or the agent is
  // off the mesh is dropped here, and the comparison in Update picks it up later.
  if (agent && agent->IsOnNavMesh()) agent->SetDestination(point);
}

void NavigationDestinationAttributeHandler::Update() {
  if (!IsActive()) return;
  fundamentals::IAttributable* attributable = _attributable.Get();
  engine::NavMeshAgent* agent = _agent.Get();
  if (!attributable || !agent || !_destinationAttribute) return;

  // Uses the agent's real velocity, so the animation follows how the agent moves and not where it
  // was sent. An agent speed of 4 passes 1 and 4 as the first two arguments.
  SetMovementSpeed(_animator.Get(), fundamentals::AnimatorTools::GetAnimatorMovementParam(
                                        agent->speed * 0.25f, agent->speed, math::Magnitude(agent->Velocity())));
  const Vector3 destination = _destinationAttribute->Value();
  // The limit is a squared length, so a gap of 0.00001 units or more counts as a different
  // destination.
  if (math::SqrMagnitude(agent->Destination() - destination) >= 1e-10f && agent->IsOnNavMesh())
    agent->SetDestination(destination);
  // With a stopping distance of 0.5, the unit counts as arrived at 0.6 or less. The flag limits
  // the add to the first such frame, until the agent gets farther away again.
  if (agent->RemainingDistance() <= agent->stoppingDistance + ReachedTolerance) {
    if (!_isDestinationReached) {
      attributable->AddAttribute<EffectsTag, DestinationReachedEffect>();
      _isDestinationReached = true;
    }
  } else {
    attributable->RemoveAttribute<EffectsTag, DestinationReachedEffect>();
    _isDestinationReached = false;
  }
}

void NavigationDestinationAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_agent", _agent);
  archive.Field("_animator", _animator);
}

// ---------------------------------------------------------------- elevator

void ElevatorDestinationAttributeHandler::FixedUpdate() {
  if (!IsActive()) return;
  fundamentals::IAttributable* attributable = _attributable.Get();
  if (!attributable || !_destinationAttribute || !_movementSpeedAttribute || !_movementBehaviour) return;

  const Vector3 destination = _destinationAttribute->Value();
  if (math::Distance(GetTransform().Position(), destination) > _stopDistance) {
    engine::Transform* start = _startPoint.Get();
    engine::Transform* end = _endPoint.Get();
    // Without both ends there is no shaft length to derive a speed from; the cabin stays put and
    // its marker is left as it was.
    if (!start || !end) return;
    // A shaft of 12 units, an attribute of 4 and a step of 0.02 give 12 / 4 * 0.02 = 0.06 units
    // per step. A larger attribute means a slower cabin, and as a divisor it must not be 0.
    float speed = math::Distance(start->Position(), end->Position()) / _movementSpeedAttribute->Value() *
                  engine::Time::FixedDeltaTime();
    _movementBehaviour->MoveToPoint(destination, speed);
    AddMarker<MovingEffectAttribute>(*attributable);
  } else {
    attributable->RemoveAttribute<EffectsTag, MovingEffectAttribute>();
  }
}

void ElevatorDestinationAttributeHandler::Serialize(engine::Archive& archive) {
  DestinationAttributeHandler::Serialize(archive);
  // Unlike the character controller handler, this one builds no strategy in Awake; it has to come
  // from the archive or from SetMovementBehaviour.
  archive.Field("_movementBehaviour", _movementBehaviour);
  archive.Field("_startPoint", _startPoint);
  archive.Field("_endPoint", _endPoint);
}

// ---------------------------------------------------------------- plain

void SimpleDestinationAttributeHandler::FixedUpdate() {
  if (!IsActive()) return;
  if (!_destinationAttribute || !_movementSpeedAttribute || !_movementBehaviour) return;
  const Vector3 destination = _destinationAttribute->Value();
  // The strategy receives a length per step here: a speed of 3 with a step of 0.02 gives 0.06.
  if (math::Distance(GetTransform().Position(), destination) > _stopDistance)
    _movementBehaviour->MoveToPoint(destination, _movementSpeedAttribute->Value() * engine::Time::FixedDeltaTime());
}

void SimpleDestinationAttributeHandler::Serialize(engine::Archive& archive) {
  DestinationAttributeHandler::Serialize(archive);
  archive.Field("_movementBehaviour", _movementBehaviour);
}

}  // namespace units
