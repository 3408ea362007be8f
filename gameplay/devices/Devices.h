#pragma once
// Devices: equipment a unit (its owner) holds or rides, commanded only through
// attributes. The held device is an ActiveDeviceAttribute on the owner; the command
// markers go to handlers on the owner, which pass them to the device; devices answer
// with markers on themselves and on their owner.
//
// Promises:
// - UsableDevice::Activate stores the owner and activates the device's object;
//   Deactivate forgets the owner and deactivates it. Use, Refresh and AlternativeUse do
//   nothing there. Markers for the owner are skipped while there is none.
// - Weapons fire only with ammunition and ask to reload only when not full; the
//   flashlight's use and the rifle's alternative use toggle their state marker on the
//   device and then on the owner; deactivation removes what each left on the owner.
// - ActiveDeviceAttribute::SetValue ignores a device equal to the held one by engine
//   equality (a destroyed device equals none); otherwise it stores it and raises
//   OnChanged, then OnValueChanged.
#include <memory>

#include "engine/core/Event.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/IAttribute.h"

namespace gameplay {

class Device : public fundamentals::AttributableMonoBehaviour {
 public:
  virtual void Use() = 0;
  virtual void Refresh() = 0;
  virtual void AlternativeUse() = 0;
  virtual void Activate(fundamentals::IAttributable* ownerAttributable) = 0;
  virtual void Deactivate() = 0;
};

class UsableDevice : public Device {
 public:
  void Use() override {}
  void Refresh() override {}
  void AlternativeUse() override {}
  void Activate(fundamentals::IAttributable* ownerAttributable) override;
  void Deactivate() override;

  fundamentals::IAttributable* Owner() const { return _ownerAttributable.Get(); }

 protected:
  // Adds (or removes) a marker on this device and, when there is one, on the owner.
  template <class M>
  void AddHere(bool toOwnerToo);
  template <class M>
  void RemoveFromOwner();
  template <class M>
  void RemoveHere();
  // Removes the marker when this device holds one, else adds it; the owner follows.
  template <class M>
  void Toggle();

  engine::Ref<fundamentals::IAttributable> _ownerAttributable;
};

class RangedWeaponDevice : public UsableDevice {
 public:
  virtual void Reload() { _ammoAmount = _ammoMaxAmount; }

  void Use() override;
  void Refresh() override;

  int _ammoMaxAmount = 0;
  int _ammoAmount = 0;

 protected:
  void SerializeMembers(engine::Archive& archive) override;
};

class PistolDevice : public RangedWeaponDevice {
 public:
  void AlternativeUse() override;
  void Deactivate() override;
};

class RifleDevice : public RangedWeaponDevice {
 public:
  void AlternativeUse() override;
  void Deactivate() override;
};

class FlashlightDevice : public UsableDevice {
 public:
  void Use() override;
  void Deactivate() override;
};

class MapDevice : public UsableDevice {};

// The device a unit holds (under the variables tag) or has preset (under the
// parameters tag).
class ActiveDeviceAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ActiveDeviceAttribute)

 public:
  ActiveDeviceAttribute() = default;
  explicit ActiveDeviceAttribute(engine::Ref<Device> value) : _value(std::move(value)) {}

  engine::Event<Device*> OnValueChanged;

  const engine::Ref<Device>& Value() const { return _value; }
  void SetValue(const engine::Ref<Device>& device);

  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<Device> _value;
};

}  // namespace gameplay
