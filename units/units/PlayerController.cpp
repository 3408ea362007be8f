/*
 * Translates the stick into attribute values and moves nothing itself. Construct connects the
 * shared registry, Awake caches the unit's attributes, and Update writes the destination and speed
 * multiplier from them each frame. The unit must be set before both Construct and Awake, since
 * neither the published values nor the cached attributes are refreshed later.
 */
#include "units/units/PlayerController.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/utilities/Extensions.h"
#include "units/units/JoystickInput.h"

namespace units {

namespace math = engine::math;
using engine::Vector2;
using engine::Vector3;

void PlayerController::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  _camera = _dataManager->GetDataRef<engine::Camera>(CameraId);
  _input = _dataManager->GetDataRef<IInputProvider>(JoystickInput::InputProviderId);
  // Only a scene object is published; anything else publishes an empty value.
  auto* unit = dynamic_cast<engine::Component*>(_attributable.Get());
  engine::Ref<engine::Trackable> value(unit);
  _dataManager->SetData<fundamentals::IAttributable>(PlayerAttributableId, value);
  _dataManager->SetData<Unit>(PlayerUnitId, value);
}

// The destination starts at the controller's own position, so there is nowhere to go before the
// first steering.
void PlayerController::Awake() {
  fundamentals::IAttributable* attributable = _attributable.Get();
  if (!attributable) return;
  using fundamentals::CharacteristicsTag;
  using fundamentals::VariablesTag;
  _destinationAttribute = attributable->GetAttribute<VariablesTag, DestinationPointAttribute>();
  _speedMultiplierAttribute = attributable->GetAttribute<VariablesTag, SpeedMultiplierAttribute>();
  _movementSpeedAttribute = attributable->GetAttribute<CharacteristicsTag, MovementSpeedAttribute>();
  _rotationSpeedAttribute = attributable->GetAttribute<CharacteristicsTag, RotationSpeedAttribute>();
  if (_destinationAttribute) _destinationAttribute->SetValue(GetTransform().Position());
}

bool PlayerController::FindSources() {
  if (_dataManager) {
    if (!_camera) _camera = _dataManager->GetDataRef<engine::Camera>(CameraId);
    if (!_input) _input = _dataManager->GetDataRef<IInputProvider>(JoystickInput::InputProviderId);
  }
  return _camera && _input;
}

void PlayerController::Update() {
  if (!_destinationAttribute || !_speedMultiplierAttribute || !_movementSpeedAttribute) return;
  if (!FindSources()) return;

  Vector2 stick = _input->Axis();
  // A stick of (0.48, 0.64) has length 0.8 and becomes (0.6, 0.8), giving a multiplier of 1; (0.3,
  // 0.4) stays as it is and gives 0.5.
  if (std::sqrt(stick.x * stick.x + stick.y * stick.y) > 0.75f) stick = math::Normalize(stick);
  Vector3 direction = StickDirection(_camera->GetTransform(), stick);

  // Measured from the current position every frame, so the point keeps ahead while the stick is
  // held and falls back onto the controller when it is centred.
  _destinationAttribute->SetValue(GetTransform().Position() + direction * _movementSpeedAttribute->Value());
  _speedMultiplierAttribute->SetValue(std::sqrt(stick.x * stick.x + stick.y * stick.y));
}

// The stick is first laid in an upright plane facing the camera's flattened heading, then tipped
// 90 degrees about the camera's right axis so that up becomes forward. For a camera looking along
// +z and tilted down, (0, 1) becomes (0, 1, 0) and then (0, 0, 1).
Vector3 PlayerController::StickDirection(const engine::Transform& camera, Vector2 stick) {
  Vector3 forward = fundamentals::Vector3Extensions::ExcludeY(camera.Forward());
  Vector3 planar = math::LookRotation(forward, math::Up) * Vector3(stick.x, stick.y, 0.0f);
  planar = math::AngleAxis(90.0f, camera.Right()) * planar;
  return fundamentals::Vector3Extensions::ExcludeY(planar);
}

void PlayerController::Serialize(engine::Archive& archive) {
  UnitController::Serialize(archive);
  archive.Field("_attributable", _attributable);
}

}  // namespace units
