#pragma once
// The handlers of devices and their owners. Each subscribes to its attributable when
// enabled and unsubscribes when disabled, reacts only while active, and reacts only to
// its marker class under the effects tag.
//
// Promises:
// - The three command handlers pass their marker to the preset device (the owner's
//   parameters-tag ActiveDeviceAttribute) when one is set, and remove the marker in the
//   same call, device or not.
// - ActiveDeviceAttributeHandler follows the held device (variables tag): the one held
//   before is deactivated, the new one activated with the bound unit as owner; enabled
//   with a device held, it activates it at once. DeactivateDeviceAttribute is removed,
//   then the held device is set to none, which deactivates it.
// - ActiveDeviceController does the same for the preset device, from its changes on.
// - "Reloaded" and "Shoot" are logged at information level.
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "gameplay/devices/Devices.h"

namespace gameplay {

// A handler of the markers added to its attributable.
class DeviceMarkerHandler : public fundamentals::AttributeHandler {
 public:
  virtual void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // The attributable's variables- or parameters-tag held device, looked up while empty.
  template <class Tag>
  std::shared_ptr<ActiveDeviceAttribute>& Held(std::shared_ptr<ActiveDeviceAttribute>& cache);

 private:
  void OnAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
};

// The use, alternative use and refresh commands, passed to the preset device.
class PresetCommandHandler : public DeviceMarkerHandler {
 protected:
  void Awake() override;
  void OnEnable() override;
  Device* PresetDevice();

  std::shared_ptr<ActiveDeviceAttribute> _activeDeviceAttribute;
};

class UseAttributeHandler : public PresetCommandHandler {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
};

class AlternativeUseAttributeHandler : public PresetCommandHandler {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
};

class RefreshAttributeHandler : public PresetCommandHandler {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
};

class ActiveDeviceAttributeHandler : public DeviceMarkerHandler {
 public:
  virtual void HandleDeviceChanges(Device* device);
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;

  Device* ActiveDevice() const { return _activeDevice.Get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  std::shared_ptr<ActiveDeviceAttribute> _activeDeviceAttribute;
  engine::Ref<Device> _activeDevice;
};

// Follows the unit's preset device.
class ActiveDeviceController : public engine::Component {
 public:
  void HandleDeviceChanges(Device* device);
  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _attributable;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Lookup();

  std::shared_ptr<ActiveDeviceAttribute> _activeDeviceAttribute;
  engine::Ref<Device> _lastDevice;
};

// Moves the weapon between the hip and the aiming position.
class AimAttributeHandler : public DeviceMarkerHandler {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
  void HandleAttributeRemoving(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Transform> _weaponTransform;
  engine::Vector3 _hipShootingPosition{0.0f};
  engine::Vector3 _aimShootingPosition{0.0f};

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Switches the light object with the shine marker.
class FlashlightShineAttributeHandler : public DeviceMarkerHandler {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
  void HandleAttributeRemoving(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::GameObject> _lightObject;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class ReloadAttributeHandler : public DeviceMarkerHandler {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
};

class ShootAttributeHandler : public DeviceMarkerHandler {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
};

}  // namespace gameplay
