/*
 * Seats the player on a machine, drives it and sets the player down again.
 * SetPlayerDeviceBehaviour writes the device into the player's held-device attribute, and a
 * driving marker on the player makes DrivingAttributeHandler attach the player's transform to that
 * device. Update then copies the player's destination and speed multiplier into the device's
 * attributes, from which MachineDestinationHandler moves and turns the body in FixedUpdate. The
 * slow-down attribute links two handlers of a machine: MachineDestinationHandler reads it and
 * SlowDownAttributeHandler fades it.
 */
#include "gameplay/devices/Machines.h"

#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/utilities/Extensions.h"
#include "gameplay/devices/DeviceAttributes.h"
#include "units/movement/MovementStrategies.h"

namespace gameplay {

namespace math = engine::math;
using engine::Vector3;
using fundamentals::AttributePtr;
using fundamentals::EffectsTag;
using fundamentals::TagPtr;
using fundamentals::VariablesTag;

std::shared_ptr<fundamentals::IAttribute> SlowDownEffectAttribute::CopyInstance() const {
  return std::make_shared<SlowDownEffectAttribute>(_value, 0.0f, 0.0f);
}

// ---------------------------------------------------------------- handing out

void SetPlayerDeviceBehaviour::Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                                         std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  _dataManager = std::move(dataManager);
  _eventsManager = std::move(eventsManager);
  if (_dataManager) {
    auto handler = fundamentals::DataManager::Handler::Bind<&SetPlayerDeviceBehaviour::HandleDataReceiving>(this);
    // The current value is handled at once and the handler is passed along for later updates.
    // HandleLevelUnloading has to bind the same method and object under the same key to undo this.
    HandleDataReceiving(_dataManager->GetData<fundamentals::IAttributable>("PlayerAttributable", handler));
  }
  if (_eventsManager)
    _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &SetPlayerDeviceBehaviour::HandleLevelUnloading>(this);
}

void SetPlayerDeviceBehaviour::HandleDataReceiving(const fundamentals::DataManager::Value& value) {
  // A value that is not an attributable is stored as null, which the other methods treat as having
  // no player.
  _playerAttributable = engine::Ref<fundamentals::IAttributable>(dynamic_cast<fundamentals::IAttributable*>(value.Get()));
}

void SetPlayerDeviceBehaviour::HandleLevelUnloading() {
  if (_dataManager)
    _dataManager->UnsubscribeToDataUpdates<fundamentals::IAttributable>(
        "PlayerAttributable", fundamentals::DataManager::Handler::Bind<&SetPlayerDeviceBehaviour::HandleDataReceiving>(this));
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &SetPlayerDeviceBehaviour::HandleLevelUnloading>(
        this);
  // A ride still running ends now, while the machine's scene is still there.
  fundamentals::IAttributable* player = _playerAttributable.Get();
  if (!player || !_device) return;
  auto held = player->GetAttribute<VariablesTag, ActiveDeviceAttribute>();
  // Compares with this behaviour's own device, so a player who has since taken another device
  // keeps it.
  if (held && held->Value() == _device) player->AddAttribute<EffectsTag, DeactivateDeviceAttribute>();
}

void SetPlayerDeviceBehaviour::Perform(fundamentals::IImplementor&) {
  fundamentals::IAttributable* player = _playerAttributable.Get();
  if (!player) return;
  // The player must already have the attribute; none is created here. Performing twice with the
  // same device raises no second change event, because SetValue ignores an equal device.
  if (auto held = player->GetAttribute<VariablesTag, ActiveDeviceAttribute>()) held->SetValue(_device);
}

void SetPlayerDeviceBehaviour::Serialize(engine::Archive& archive) {
  fundamentals::IBehaviour::Serialize(archive);
  archive.Field("_device", _device);
}

// ---------------------------------------------------------------- driving

namespace {
bool IsDriving(const TagPtr& tag, const AttributePtr& attribute) {
  // Both casts must succeed: a driving attribute under another tag neither starts nor ends a ride.
  return dynamic_cast<const EffectsTag*>(tag.get()) && dynamic_cast<const DrivingEffectAttribute*>(attribute.get());
}
}  // namespace

void DrivingAttributeHandler::Lookup() {
  fundamentals::IAttributable* player = _attributable.Get();
  if (!player) return;
  // Fills only the pointers that are still empty. Awake and OnEnable can therefore both call this,
  // and an attribute that was absent the first time is picked up at the next enabling.
  if (!_activeDeviceAttribute) _activeDeviceAttribute = player->GetAttribute<VariablesTag, ActiveDeviceAttribute>();
  if (!_attributableDestinationAttribute)
    _attributableDestinationAttribute = player->GetAttribute<VariablesTag, units::DestinationPointAttribute>();
  if (!_attributableSpeedMultiplierAttribute)
    _attributableSpeedMultiplierAttribute = player->GetAttribute<VariablesTag, units::SpeedMultiplierAttribute>();
}

void DrivingAttributeHandler::Awake() { Lookup(); }

void DrivingAttributeHandler::OnEnable() {
  Lookup();
  fundamentals::IAttributable* player = _attributable.Get();
  if (!player) return;
  player->OnAttributeAdded.Subscribe<&DrivingAttributeHandler::HanldeAttributeAdding>(this);
  player->OnAttributeRemoved.Subscribe<&DrivingAttributeHandler::HanldeAttributeRemoving>(this);
  // Catches up with a marker added while this handler was not subscribed, for which no added event
  // reached it.
  if (player->ContainAttribute<EffectsTag, DrivingEffectAttribute>()) StartDriving();
}

void DrivingAttributeHandler::OnDisable() {
  fundamentals::IAttributable* player = _attributable.Get();
  if (!player) return;
  player->OnAttributeAdded.Unsubscribe<&DrivingAttributeHandler::HanldeAttributeAdding>(this);
  player->OnAttributeRemoved.Unsubscribe<&DrivingAttributeHandler::HanldeAttributeRemoving>(this);
}

void DrivingAttributeHandler::HanldeAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (IsDriving(tag, attribute)) StartDriving();
}

void DrivingAttributeHandler::HanldeAttributeRemoving(const TagPtr& tag, const AttributePtr& attribute) {
  if (IsDriving(tag, attribute)) StopDriving();
}

void DrivingAttributeHandler::StartDriving() {
  // Stays off for the whole ride; StopDriving turns it on again only after the player has been set
  // down.
  if (engine::CharacterController* controller = _characterController.Get()) controller->SetEnabled(false);
  Device* device = _activeDeviceAttribute ? _activeDeviceAttribute->Value().Get() : nullptr;
  if (device) {
    // Looked up at each start, since the machine can differ from one ride to the next.
    _deviceDestinationAttribute = device->GetAttribute<VariablesTag, units::DestinationPointAttribute>();
    _deviceSpeedMultiplierAttribute = device->GetAttribute<VariablesTag, units::SpeedMultiplierAttribute>();
  }
  for (const auto& handler : _handlersToDeactivate)
    if (fundamentals::AbstractHandler* h = handler.Get()) h->Deactivate();
  for (const auto& object : _objectsToDisable)
    if (engine::GameObject* o = object.Get()) o->SetActive(false);
  if (engine::Transform* seat = _transform.Get(); seat && device) {
    // Must run before SetParent, which brings the player into the machine's scene. The parent
    // check keeps a second start while seated from recording the machine's scene as home.
    if (!seat->Parent()) _homeScene = engine::Ref<engine::Scene>(seat->GetGameObject().GetScene());
    seat->SetParent(&device->GetTransform());
    seat->SetLocalPosition(math::Zero);
    seat->SetLocalRotation(math::Identity);
  }
  Activate();
}

void DrivingAttributeHandler::StopDriving() {
  for (const auto& handler : _handlersToDeactivate)
    if (fundamentals::AbstractHandler* h = handler.Get()) h->Activate();
  for (const auto& object : _objectsToDisable)
    if (engine::GameObject* o = object.Get()) o->SetActive(true);
  if (engine::Transform* seat = _transform.Get()) {
    // Detaching comes first because a child belongs to its parent's scene; only then can the
    // player be lifted and moved home.
    seat->SetParent(nullptr);
    seat->SetPosition(seat->Position() + math::Up);
    engine::World* world = engine::World::TryCurrent();
    if (engine::Scene* home = _homeScene.Get(); world && home) world->MoveToScene(seat->GetGameObject(), *home);
    // Cleared so that the next ride records its own home scene.
    _homeScene.Reset();
  }
  if (engine::CharacterController* controller = _characterController.Get()) controller->SetEnabled(true);
  Deactivate();
}

void DrivingAttributeHandler::Update() {
  if (!IsActive()) return;
  // The two pairs are independent: a machine without a speed multiplier still receives the
  // destination, and the other way round.
  if (_deviceDestinationAttribute && _attributableDestinationAttribute)
    _deviceDestinationAttribute->SetValue(_attributableDestinationAttribute->Value());
  if (_deviceSpeedMultiplierAttribute && _attributableSpeedMultiplierAttribute)
    _deviceSpeedMultiplierAttribute->SetValue(_attributableSpeedMultiplierAttribute->Value());
}

void DrivingAttributeHandler::Serialize(engine::Archive& archive) {
  fundamentals::AttributeHandler::Serialize(archive);
  archive.Field("_transform", _transform);
  archive.Field("_characterController", _characterController);
  archive.Field("_handlersToDeactivate", _handlersToDeactivate);
  archive.Field("_objectsToDisable", _objectsToDisable);
}

// ---------------------------------------------------------------- machine movement

void MachineDestinationHandler::Awake() {
  units::DestinationAttributeHandler::Awake();
  if (fundamentals::IAttributable* machine = _attributable.Get()) {
    _speedMultiplierAttribute = machine->GetAttribute<VariablesTag, units::SpeedMultiplierAttribute>();
    _rotationSpeedAttribute = machine->GetAttribute<fundamentals::CharacteristicsTag, units::RotationSpeedAttribute>();
    _slowDownEffectAttribute = machine->GetAttribute<EffectsTag, SlowDownEffectAttribute>();
  }
  _movementBehaviour = std::make_shared<units::RigidbodyMovement>(_rigidbody);
}

void MachineDestinationHandler::FixedUpdate() {
  if (!IsActive()) return;
  engine::Rigidbody* body = _rigidbody.Get();
  if (!body || !_destinationAttribute || !_movementSpeedAttribute || !_speedMultiplierAttribute ||
      !_rotationSpeedAttribute)
    return;
  const float dt = engine::Time::DeltaTime();
  engine::Animator* animator = _animator.Get();
  const Vector3 destination = _destinationAttribute->Value();
  const float share = _speedMultiplierAttribute->Value();
  // Arrival is measured from the rigid body's position. A share of 0 or less also counts as
  // standing still, however far the destination is.
  if (math::Distance(body->Position(), destination) <= _stopDistance || share <= 0) {
    if (animator) animator->SetFloat(units::MovementSpeedParameter, 0.0f, units::MovementSpeedDampTime, dt);
    return;
  }
  // Not normalized: a far destination ahead counts as straight ahead over a wider angle.
  const Vector3 d = destination - GetTransform().Position();
  const Vector3 forward = body->GetTransform().Forward();
  // Unlike the attributes checked above, the slow-down is optional: a machine without it runs as
  // if it lost no speed.
  const float s = _slowDownEffectAttribute ? _slowDownEffectAttribute->Value() : 0.0f;
  float k = 0;
  // With a range of 0.5 and a destination 80 degrees off the nose, 10 units away the dot product
  // is about 1.74 and k clamps to 1, while 1 unit away it is about 0.17 and k is 0. A range of
  // exactly 1 would divide by zero, so k stays 0 then.
  if (_minMovementRange != 1.0f) k = math::Clamp01((math::Dot(d, forward) - _minMovementRange) / (1 - _minMovementRange));
  // The minimum keeps the machine creeping while it faces away. For s = 0.25, k = 0.2, a minimum
  // of 0.4, movement speed 8 and share 0.5 this gives 0.75 x 0.4 x 8 x 0.5 = 1.2.
  const float speed = (1 - s) * std::max(k, _minMovementSpeed) * _movementSpeedAttribute->Value() * share;
  _currentSpeed = speed;
  _movementBehaviour->MoveInDirection(d, speed * dt);
  // Height is left out so that a destination above or below does not pitch the machine.
  const engine::Quaternion target = math::LookRotation(fundamentals::Vector3Extensions::ExcludeY(d));
  // A fraction of the remaining turn, not an angle: s = 0.5, rotation speed 4 and a step of 0.02
  // give 0.04, so turning eases out near the target. The clamp prevents overshooting it on a long
  // step.
  const float turn = math::Clamp01((1 - s) * _rotationSpeedAttribute->Value() * dt);
  body->MoveRotation(math::Lerp(GetTransform().Rotation(), target, turn));
  // The animation follows the commanded share; slow-down and facing do not affect it.
  if (animator) animator->SetFloat(units::MovementSpeedParameter, share, units::MovementSpeedDampTime, dt);
}

void MachineDestinationHandler::Serialize(engine::Archive& archive) {
  units::DestinationAttributeHandler::Serialize(archive);
  archive.Field("_rigidbody", _rigidbody);
  archive.Field("_animator", _animator);
  archive.Field("_minMovementSpeed", _minMovementSpeed);
  archive.Field("_minMovementRange", _minMovementRange);
}

// ---------------------------------------------------------------- slow-down

void SlowDownAttributeHandler::Awake() {
  // Looked up only here: if the machine has no such attribute at this point, Update does nothing
  // from then on.
  if (fundamentals::IAttributable* machine = _attributable.Get())
    _slowDownEffectAttribute = machine->GetAttribute<EffectsTag, SlowDownEffectAttribute>();
}

void SlowDownAttributeHandler::Update() {
  if (!_slowDownEffectAttribute) return;
  const float v = _slowDownEffectAttribute->Value();
  const float step = _slowDownResistance * engine::Time::DeltaTime();
  // With a resistance of 0.2 and a frame of 0.1 seconds the step is 0.02, so 0.5 becomes 0.48 and
  // -0.5 becomes -0.48. A value within one step, such as 0.01, goes straight to 0 instead of
  // swinging past it.
  _slowDownEffectAttribute->SetValue(std::abs(v) <= step ? 0.0f : v - math::Sign(v) * step);
}

void SlowDownAttributeHandler::Serialize(engine::Archive& archive) {
  fundamentals::AttributeHandler::Serialize(archive);
  archive.Field("_slowDownResistance", _slowDownResistance);
}

}  // namespace gameplay
