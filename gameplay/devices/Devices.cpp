/*
 * Turns commands on a piece of equipment into markers under EffectsTag, put on the device and,
 * where asked, on its owner. Activate stores the owner reference that the marker helpers resolve
 * at each call, so the subclasses' Deactivate overrides clean the owner before the base version
 * drops that reference. Weapons check their ammunition count before adding a marker.
 * ActiveDeviceAttribute holds the current device and tells listeners when it changes.
 */
#include "gameplay/devices/Devices.h"

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/devices/DeviceAttributes.h"

namespace gameplay {

using fundamentals::EffectsTag;

// ---------------------------------------------------------------- markers

template <class M>
void UsableDevice::AddHere(bool toOwnerToo) {
  AddAttribute<EffectsTag, M>();
  if (!toOwnerToo) return;
  if (fundamentals::IAttributable* owner = _ownerAttributable.Get()) owner->AddAttribute<EffectsTag, M>();
}

template <class M>
void UsableDevice::RemoveFromOwner() {
  if (fundamentals::IAttributable* owner = _ownerAttributable.Get()) owner->RemoveAttribute<EffectsTag, M>();
}

template <class M>
void UsableDevice::RemoveHere() {
  RemoveAttribute<EffectsTag, M>();
}

template <class M>
void UsableDevice::Toggle() {
  // The device's own marker alone decides the direction. The owner's marker is not consulted, it
  // just follows.
  if (ContainAttribute<EffectsTag, M>()) {
    RemoveHere<M>();
    RemoveFromOwner<M>();
  } else {
    AddHere<M>(true);
  }
}

// ---------------------------------------------------------------- family

void UsableDevice::Activate(fundamentals::IAttributable* ownerAttributable) {
  _ownerAttributable = engine::Ref<fundamentals::IAttributable>(ownerAttributable);
  GetGameObject().SetActive(true);
}

void UsableDevice::Deactivate() {
  _ownerAttributable.Reset();
  GetGameObject().SetActive(false);
}

void RangedWeaponDevice::Use() {
  // With one round left the count drops to 0 and that shot still happens; the next call stops
  // here.
  if (_ammoAmount < 1) return;
  _ammoAmount -= 1;
  AddHere<ShootEffectAttribute>(true);
}

void RangedWeaponDevice::Refresh() {
  // Asks for a reload at 3 of 8 rounds, for instance, but not at 8 of 8. The count itself changes
  // in Reload.
  if (_ammoAmount >= _ammoMaxAmount) return;
  AddHere<ReloadEffectAttribute>(true);
}

void RangedWeaponDevice::SerializeMembers(engine::Archive& archive) {
  UsableDevice::SerializeMembers(archive);
  archive.Field("_ammoMaxAmount", _ammoMaxAmount);
  archive.Field("_ammoAmount", _ammoAmount);
}

void PistolDevice::AlternativeUse() { AddHere<UseEffectAttribute>(false); }

void PistolDevice::Deactivate() {
  // Must come before the base call, which resets the owner: after it RemoveFromOwner would find
  // nobody and the markers would stay.
  RemoveFromOwner<ShootEffectAttribute>();
  RemoveFromOwner<ReloadEffectAttribute>();
  UsableDevice::Deactivate();
}

void RifleDevice::AlternativeUse() { Toggle<AimEffectAttribute>(); }

void RifleDevice::Deactivate() {
  // The device's own marker goes too, so the first AlternativeUse after the next activation turns
  // aiming on, not off.
  RemoveHere<AimEffectAttribute>();
  RemoveFromOwner<ShootEffectAttribute>();
  RemoveFromOwner<ReloadEffectAttribute>();
  RemoveFromOwner<AimEffectAttribute>();
  UsableDevice::Deactivate();
}

void FlashlightDevice::Use() { Toggle<ShineEffectAttribute>(); }

void FlashlightDevice::Deactivate() {
  RemoveFromOwner<ShineEffectAttribute>();
  RemoveHere<ShineEffectAttribute>();
  UsableDevice::Deactivate();
}

// ---------------------------------------------------------------- held device

void ActiveDeviceAttribute::SetValue(const engine::Ref<Device>& device) {
  if (device == _value) return;
  // Stored before the events are raised, so a listener that reads Value() already sees the new
  // device.
  _value = device;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value.Get());
}

void ActiveDeviceAttribute::SetInstance(const fundamentals::IAttribute* other) {
  // A null pointer or an attribute of another class fails the cast and leaves the held device as
  // it is.
  if (auto* source = dynamic_cast<const ActiveDeviceAttribute*>(other)) SetValue(source->Value());
}

std::shared_ptr<fundamentals::IAttribute> ActiveDeviceAttribute::CopyInstance() const {
  return std::make_shared<ActiveDeviceAttribute>(_value);
}

void ActiveDeviceAttribute::Serialize(engine::Archive& archive) {
  fundamentals::IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

}  // namespace gameplay
