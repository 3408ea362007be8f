/*
 * Turns attributes placed on units and devices into calls on devices, weapons, lights and the log.
 * An added attribute arrives at DeviceMarkerHandler::OnAdded, which passes it to the derived
 * HandleAttributeAdding while the handler is active; Is then picks out the one marker class that
 * handler serves. Command handlers remove their marker themselves, while the aim and shine
 * handlers leave it in place and also listen for its removal. Device changes take a second path,
 * through ActiveDeviceAttribute's OnValueChanged, where the remembered device is deactivated
 * before the new one is activated.
 */
#include "gameplay/devices/DeviceHandlers.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/devices/DeviceAttributes.h"

namespace gameplay {

using fundamentals::AttributePtr;
using fundamentals::EffectsTag;
using fundamentals::TagPtr;

namespace {

// Both casts must succeed, so a null tag or attribute is simply no match, and a class derived from
// M would match as well.
template <class M>
bool Is(const TagPtr& tag, const AttributePtr& attribute) {
  return dynamic_cast<const EffectsTag*>(tag.get()) && dynamic_cast<const M*>(attribute.get());
}

template <class M>
void RemoveMarker(const engine::Ref<fundamentals::IAttributable>& attributable) {
  if (fundamentals::IAttributable* a = attributable.Get()) a->RemoveAttribute<EffectsTag, M>();
}

}  // namespace

// ---------------------------------------------------------------- base

void DeviceMarkerHandler::OnEnable() {
  if (fundamentals::IAttributable* a = _attributable.Get())
    a->OnAttributeAdded.Subscribe<&DeviceMarkerHandler::OnAdded>(this);
}

void DeviceMarkerHandler::OnDisable() {
  if (fundamentals::IAttributable* a = _attributable.Get())
    a->OnAttributeAdded.Unsubscribe<&DeviceMarkerHandler::OnAdded>(this);
}

// The activity check sits here for additions; handlers that subscribe to removals bypass this
// method and must check for themselves.
void DeviceMarkerHandler::OnAdded(const TagPtr& tag, const AttributePtr& attribute) {
  if (IsActive()) HandleAttributeAdding(tag, attribute);
}

// Fills the cache only while it is empty, so an attribute object replaced later on the
// attributable is not picked up. The template is defined in this source file, so other files
// cannot instantiate it for a new tag.
template <class Tag>
std::shared_ptr<ActiveDeviceAttribute>& DeviceMarkerHandler::Held(std::shared_ptr<ActiveDeviceAttribute>& cache) {
  if (!cache)
    if (fundamentals::IAttributable* a = _attributable.Get()) cache = a->GetAttribute<Tag, ActiveDeviceAttribute>();
  return cache;
}

// ---------------------------------------------------------------- commands

void PresetCommandHandler::Awake() { Held<fundamentals::ParametersTag>(_activeDeviceAttribute); }

void PresetCommandHandler::OnEnable() {
  // Repeats the lookup of Awake for an attribute that was not there yet; it runs before the base
  // subscribes, so the first marker heard already finds the cache filled.
  Held<fundamentals::ParametersTag>(_activeDeviceAttribute);
  DeviceMarkerHandler::OnEnable();
}

// Gives null both when the attribute was not found and when it holds no device; the callers then
// skip the command but still remove the marker.
Device* PresetCommandHandler::PresetDevice() {
  return _activeDeviceAttribute ? _activeDeviceAttribute->Value().Get() : nullptr;
}

void UseAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<UseEffectAttribute>(tag, attribute)) return;
  // The marker is still on the owner while the device runs the command, and goes only afterwards.
  if (Device* device = PresetDevice()) device->Use();
  RemoveMarker<UseEffectAttribute>(_attributable);
}

void AlternativeUseAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<AlternativeUseEffectAttribute>(tag, attribute)) return;
  if (Device* device = PresetDevice()) device->AlternativeUse();
  RemoveMarker<AlternativeUseEffectAttribute>(_attributable);
}

void RefreshAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<RefreshEffectAttribute>(tag, attribute)) return;
  if (Device* device = PresetDevice()) device->Refresh();
  RemoveMarker<RefreshEffectAttribute>(_attributable);
}

// ---------------------------------------------------------------- held device

void ActiveDeviceAttributeHandler::Awake() { Held<fundamentals::VariablesTag>(_activeDeviceAttribute); }

void ActiveDeviceAttributeHandler::OnEnable() {
  Held<fundamentals::VariablesTag>(_activeDeviceAttribute);
  if (_activeDeviceAttribute)
    _activeDeviceAttribute->OnValueChanged.Subscribe<&ActiveDeviceAttributeHandler::HandleDeviceChanges>(this);
  DeviceMarkerHandler::OnEnable();
  // A device set before the subscription raised no event here, so the change is played by hand. If
  // the handler is re-enabled with the same device held, _activeDevice still names it, and it gets
  // Deactivate and then Activate.
  if (_activeDeviceAttribute && _activeDeviceAttribute->Value()) HandleDeviceChanges(_activeDeviceAttribute->Value().Get());
}

// Only the subscriptions end here: the held device is not deactivated and stays remembered in
// _activeDevice.
void ActiveDeviceAttributeHandler::OnDisable() {
  if (_activeDeviceAttribute)
    _activeDeviceAttribute->OnValueChanged.Unsubscribe<&ActiveDeviceAttributeHandler::HandleDeviceChanges>(this);
  DeviceMarkerHandler::OnDisable();
}

void ActiveDeviceAttributeHandler::HandleDeviceChanges(Device* device) {
  if (!IsActive()) return;
  // The event carries only the new device, so the old one comes from _activeDevice. Going from A
  // to B calls A's Deactivate, then B's Activate; going from A to null calls only A's Deactivate.
  if (Device* previous = _activeDevice.Get()) previous->Deactivate();
  // Stored before Activate, so that a change raised from inside Activate finds this device as the
  // one to deactivate.
  _activeDevice = engine::Ref<Device>(device);
  if (device) device->Activate(_attributable.Get());
}

void ActiveDeviceAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<DeactivateDeviceAttribute>(tag, attribute)) return;
  // Removed first, so the marker is already gone when the device's Deactivate runs.
  RemoveMarker<DeactivateDeviceAttribute>(_attributable);
  // Deactivate is not called directly: setting null raises OnValueChanged, which brings
  // HandleDeviceChanges the null device.
  if (_activeDeviceAttribute) _activeDeviceAttribute->SetValue(nullptr);
}

// Reads the parameters tag, where the preset device is kept; ActiveDeviceAttributeHandler reads
// the same attribute class under the variables tag.
void ActiveDeviceController::Lookup() {
  if (!_activeDeviceAttribute)
    if (fundamentals::IAttributable* a = _attributable.Get())
      _activeDeviceAttribute = a->GetAttribute<fundamentals::ParametersTag, ActiveDeviceAttribute>();
}

void ActiveDeviceController::Awake() { Lookup(); }

void ActiveDeviceController::OnEnable() {
  Lookup();
  if (_activeDeviceAttribute)
    _activeDeviceAttribute->OnValueChanged.Subscribe<&ActiveDeviceController::HandleDeviceChanges>(this);
}

void ActiveDeviceController::OnDisable() {
  if (_activeDeviceAttribute)
    _activeDeviceAttribute->OnValueChanged.Unsubscribe<&ActiveDeviceController::HandleDeviceChanges>(this);
}

// There is no activity check here, so the subscription made in OnEnable and ended in OnDisable
// alone decides when changes are followed.
void ActiveDeviceController::HandleDeviceChanges(Device* device) {
  if (Device* last = _lastDevice.Get()) last->Deactivate();
  _lastDevice = engine::Ref<Device>(device);
  if (device) device->Activate(_attributable.Get());
}

void ActiveDeviceController::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  // Only the binding is stored; the attribute is looked up again and the last device is learned
  // from changes.
  archive.Field("_attributable", _attributable);
}

// ---------------------------------------------------------------- device state

void AimAttributeHandler::OnEnable() {
  DeviceMarkerHandler::OnEnable();
  // The base hears additions only, and the hip position has to come back when the marker goes.
  if (fundamentals::IAttributable* a = _attributable.Get())
    a->OnAttributeRemoved.Subscribe<&AimAttributeHandler::HandleAttributeRemoving>(this);
}

void AimAttributeHandler::OnDisable() {
  DeviceMarkerHandler::OnDisable();
  if (fundamentals::IAttributable* a = _attributable.Get())
    a->OnAttributeRemoved.Unsubscribe<&AimAttributeHandler::HandleAttributeRemoving>(this);
}

void AimAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<AimEffectAttribute>(tag, attribute)) return;
  if (engine::Transform* weapon = _weaponTransform.Get()) weapon->SetPosition(_aimShootingPosition);
}

void AimAttributeHandler::HandleAttributeRemoving(const TagPtr& tag, const AttributePtr& attribute) {
  // Removals do not pass through OnAdded, so the activity check is made here.
  if (!IsActive() || !Is<AimEffectAttribute>(tag, attribute)) return;
  if (engine::Transform* weapon = _weaponTransform.Get()) weapon->SetPosition(_hipShootingPosition);
}

void AimAttributeHandler::Serialize(engine::Archive& archive) {
  DeviceMarkerHandler::Serialize(archive);
  archive.Field("_weaponTransform", _weaponTransform);
  archive.Field("_hipShootingPosition", _hipShootingPosition);
  archive.Field("_aimShootingPosition", _aimShootingPosition);
}

void FlashlightShineAttributeHandler::OnEnable() {
  DeviceMarkerHandler::OnEnable();
  if (fundamentals::IAttributable* a = _attributable.Get())
    a->OnAttributeRemoved.Subscribe<&FlashlightShineAttributeHandler::HandleAttributeRemoving>(this);
}

// Must mirror OnEnable with both events, or a re-enabled handler would hear removals twice.
void FlashlightShineAttributeHandler::OnDisable() {
  DeviceMarkerHandler::OnDisable();
  if (fundamentals::IAttributable* a = _attributable.Get())
    a->OnAttributeRemoved.Unsubscribe<&FlashlightShineAttributeHandler::HandleAttributeRemoving>(this);
}

void FlashlightShineAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<ShineEffectAttribute>(tag, attribute)) return;
  if (engine::GameObject* light = _lightObject.Get()) light->SetActive(true);
}

void FlashlightShineAttributeHandler::HandleAttributeRemoving(const TagPtr& tag, const AttributePtr& attribute) {
  // As with aiming, this event comes straight from the attributable and needs its own activity
  // check.
  if (!IsActive() || !Is<ShineEffectAttribute>(tag, attribute)) return;
  if (engine::GameObject* light = _lightObject.Get()) light->SetActive(false);
}

void FlashlightShineAttributeHandler::Serialize(engine::Archive& archive) {
  DeviceMarkerHandler::Serialize(archive);
  archive.Field("_lightObject", _lightObject);
}

void ReloadAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<ReloadEffectAttribute>(tag, attribute)) return;
  // Removed before the cast, so the marker is consumed even when the bound attributable is no
  // ranged weapon; in that case nothing is logged.
  RemoveMarker<ReloadEffectAttribute>(_attributable);
  // The weapon is the bound attributable itself, not a device held by it as in the command
  // handlers.
  if (auto* weapon = dynamic_cast<RangedWeaponDevice*>(_attributable.Get())) {
    weapon->Reload();
    engine::Log::Info("Reloaded");
  }
}

void ShootAttributeHandler::HandleAttributeAdding(const TagPtr& tag, const AttributePtr& attribute) {
  if (!Is<ShootEffectAttribute>(tag, attribute)) return;
  // Consumed before the message is logged, in the same order as the reload marker.
  RemoveMarker<ShootEffectAttribute>(_attributable);
  engine::Log::Info("Shoot");
}

}  // namespace gameplay
