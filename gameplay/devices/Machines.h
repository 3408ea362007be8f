#pragma once
// Ridden machines: the player's driving handler seats it on the held machine and
// copies its steering into it each frame; the machine's destination handler moves its
// rigid body in the physics step; the slow-down fades every frame.
//
// Promises:
// - DrivingAttributeHandler reacts to DrivingEffectAttribute (effects tag) added or
//   removed whatever its IsActive (StartDriving activates it, StopDriving deactivates
//   it); only the per-frame copy of destination and speed share is gated. Seated, the
//   player is a child of the machine and so in the machine's scene: StopDriving sets it
//   down one unit higher and returns it to the scene it came from, so that it does not
//   die with the machine's level.
// - MachineDestinationHandler, each physics step while active: beyond the stop
//   distance and with a speed share above 0, moves along d = destination - its own
//   position (not normalized) at (1 - s) x max(k, _minMovementSpeed) x speed x share,
//   k the inverse interpolation of dot(d, forward) from _minMovementRange to 1 (0 when
//   the range is 1), and turns by the normalized linear interpolation toward d's
//   flat look rotation with factor (1 - s) x rotation speed x step (clamped to [0, 1]);
//   the animator gets the speed share. Otherwise the animator's speed falls to 0.
//   s is the machine's slow-down value.
// - The slow-down moves toward 0 by _slowDownResistance per second, every frame,
//   active or not, never past 0.
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/EventsManager.h"
#include "gameplay/devices/Devices.h"
#include "units/movement/DestinationHandlers.h"
#include "units/movement/IMovementBehaviour.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

// The share of speed a machine currently loses (0: none), under the effects tag.
class SlowDownEffectAttribute : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(SlowDownEffectAttribute)

 public:
  using FloatAttribute::FloatAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Hands the player the device: its held-device attribute becomes `_device`. When the
// level unloads and the player still holds it, the device is given back first, so a
// ride never outlasts its level.
class SetPlayerDeviceBehaviour : public fundamentals::IBehaviour {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager);
  void HandleDataReceiving(const fundamentals::DataManager::Value& value);
  void HandleLevelUnloading();

  void Interrupt(fundamentals::IImplementor&) override {}
  void Perform(fundamentals::IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<Device> _device;

 private:
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  engine::Ref<fundamentals::IAttributable> _playerAttributable;
};

class DrivingAttributeHandler : public fundamentals::AttributeHandler {
 public:
  void HanldeAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HanldeAttributeRemoving(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void StartDriving();
  void StopDriving();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Transform> _transform;
  engine::Ref<engine::CharacterController> _characterController;
  std::vector<engine::Ref<fundamentals::AbstractHandler>> _handlersToDeactivate;
  std::vector<engine::Ref<engine::GameObject>> _objectsToDisable;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Lookup();

  std::shared_ptr<ActiveDeviceAttribute> _activeDeviceAttribute;
  std::shared_ptr<units::DestinationPointAttribute> _attributableDestinationAttribute;
  std::shared_ptr<units::SpeedMultiplierAttribute> _attributableSpeedMultiplierAttribute;
  std::shared_ptr<units::DestinationPointAttribute> _deviceDestinationAttribute;
  std::shared_ptr<units::SpeedMultiplierAttribute> _deviceSpeedMultiplierAttribute;
  // The scene the player is returned to when it steps off.
  engine::Ref<engine::Scene> _homeScene;
};

class MachineDestinationHandler : public units::DestinationAttributeHandler {
 public:
  float CurrentSpeed() const { return _currentSpeed; }
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::Animator> _animator;
  float _minMovementSpeed = 0;
  float _minMovementRange = 0;

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  std::shared_ptr<units::SpeedMultiplierAttribute> _speedMultiplierAttribute;
  std::shared_ptr<units::RotationSpeedAttribute> _rotationSpeedAttribute;
  std::shared_ptr<SlowDownEffectAttribute> _slowDownEffectAttribute;
  std::shared_ptr<units::IMovementBehaviour> _movementBehaviour;
  float _currentSpeed = 0;
};

class SlowDownAttributeHandler : public fundamentals::AttributeHandler {
 public:
  void Serialize(engine::Archive& archive) override;

  float _slowDownResistance = 0;

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::shared_ptr<SlowDownEffectAttribute> _slowDownEffectAttribute;
};

}  // namespace gameplay
