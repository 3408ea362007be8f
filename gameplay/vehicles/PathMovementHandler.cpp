/*
 * Advances a travelled distance along a spline and places a transform accordingly. Awake fetches
 * the attributes that serve as input and output, and Update reads the distance, publishes the
 * progress, then either steps on or marks the arrival with a DestinationReachedEffect. A change of
 * destination removes that effect through HandleDestinationChanged, which makes the next arrival a
 * fresh addition that listeners such as Vehicle can react to.
 */
#include "gameplay/vehicles/PathMovementHandler.h"

#include <algorithm>
#include <limits>

#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/utilities/TransformExtensions.h"
#include "units/movement/DestinationHandlers.h"

namespace gameplay {

using fundamentals::CharacteristicsTag;
using fundamentals::EffectsTag;
using fundamentals::ParametersTag;
using fundamentals::VariablesTag;

// An attribute that is absent stays null here, and the methods below test for that. They are
// fetched once, so one added later is not noticed.
void PathMovementHandler::Awake() {
  fundamentals::IAttributable* attributable = _attributable.Get();
  if (!attributable) return;
  _pathAttribute = attributable->GetAttribute<ParametersTag, CinemachinePathAttribute>();
  _traveledDistanceAttribute = attributable->GetAttribute<VariablesTag, TraveledDistanceAttribute>();
  _destinationDistanceAttribute = attributable->GetAttribute<VariablesTag, DestinationDistanceAttribute>();
  _progressAttribute = attributable->GetAttribute<VariablesTag, ProgressAttribute>();
  _movementSpeedAttribute = attributable->GetAttribute<CharacteristicsTag, units::MovementSpeedAttribute>();
  _rotationSpeedAttribute = attributable->GetAttribute<CharacteristicsTag, units::RotationSpeedAttribute>();
}

void PathMovementHandler::OnEnable() {
  if (_destinationDistanceAttribute) {
    _destinationDistanceAttribute->OnValueChanged.Subscribe<&PathMovementHandler::HandleDestinationChanged>(this);
    // Remembers the very attribute subscribed to, so OnDisable leaves that one and does nothing if
    // no subscription was made.
    _subscribed = _destinationDistanceAttribute;
  }
  engine::SplinePath* path = _pathAttribute ? _pathAttribute->Value().Get() : nullptr;
  if (engine::Transform* transform = _transform.Get(); transform && path)
    transform->SetPosition(path->PositionAtDistance(0.0f));
}

void PathMovementHandler::OnDisable() {
  if (_subscribed) _subscribed->OnValueChanged.Unsubscribe<&PathMovementHandler::HandleDestinationChanged>(this);
  _subscribed = nullptr;
}

// The new distance is not needed: Update reads it from the attribute in its next run.
void PathMovementHandler::HandleDestinationChanged(float) {
  if (fundamentals::IAttributable* attributable = _attributable.Get())
    attributable->RemoveAttribute<EffectsTag, units::DestinationReachedEffect>();
}

void PathMovementHandler::Update() {
  if (!IsActive()) return;
  fundamentals::IAttributable* attributable = _attributable.Get();
  engine::SplinePath* path = _pathAttribute ? _pathAttribute->Value().Get() : nullptr;
  // The speed attributes are not required here. Without a movement speed the step is 0 and the
  // transform stays where it is on the road.
  if (!attributable || !path || !_traveledDistanceAttribute || !_destinationDistanceAttribute || !_progressAttribute)
    return;
  const float length = path->Length();
  const float traveled = _traveledDistanceAttribute->Value();
  // A road of zero length would divide by zero; its progress stays 0, so only the destination can
  // end the movement.
  const float progress = length == 0.0f ? 0.0f : std::clamp(traveled / length, 0.0f, 1.0f);
  // Written before the step, so it describes the distance at the start of the frame. With length
  // 50, travelled 20, speed 5 and a frame of 0.1 s it is set to 0.4, the distance then becomes
  // 20.5, and 0.41 follows in the next frame. It is also up to date when the effect is added
  // below, and Vehicle::Arrive relies on that.
  _progressAttribute->SetValue(progress);
  engine::Animator* animator = _animator.Get();
  const float dt = engine::Time::DeltaTime();
  if (progress < 1.0f && traveled < _destinationDistanceAttribute->Value()) {
    const float speed = _movementSpeedAttribute ? _movementSpeedAttribute->Value() : 0.0f;
    _traveledDistanceAttribute->SetValue(traveled + speed * dt);
    // Read back from the attribute, so the point follows the value actually stored.
    const engine::Vector3 point = path->PositionAtDistance(_traveledDistanceAttribute->Value());
    if (engine::Transform* transform = _transform.Get()) {
      const float rotation = _rotationSpeedAttribute ? _rotationSpeedAttribute->Value() : 0.0f;
      fundamentals::TransformExtensions::LookTargetSmooth(*transform, point, rotation * dt);
    }
    // The step length is already contained in the travelled distance, so the move itself is given
    // no limit of its own.
    if (_movementBehaviour) _movementBehaviour->MoveToPoint(point, std::numeric_limits<float>::max());
    // The animator gets a target of 1 or 0, damped over time, not the actual speed.
    if (animator) animator->SetFloat(units::MovementSpeedParameter, 1.0f, units::MovementSpeedDampTime, dt);
    return;
  }
  if (animator) animator->SetFloat(units::MovementSpeedParameter, 0.0f, units::MovementSpeedDampTime, dt);
  // This branch runs in each frame spent standing; without the test the effect would be added
  // again and again.
  if (!attributable->ContainAttribute<EffectsTag, units::DestinationReachedEffect>())
    attributable->AddAttribute<EffectsTag, units::DestinationReachedEffect>();
}

void PathMovementHandler::Serialize(engine::Archive& archive) {
  // The attribute pointers are not archived, since Awake fetches them.
  AttributeHandler::Serialize(archive);
  archive.Field("_movementBehaviour", _movementBehaviour);
  archive.Field("_transform", _transform);
  archive.Field("_animator", _animator);
}

}  // namespace gameplay
