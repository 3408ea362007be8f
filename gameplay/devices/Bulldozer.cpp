/*
 * Runs a ridden device from activation to hand-back, and lets it clear plots and trigger reactions
 * to discoveries. The device does not end a ride by calling its own Deactivate: it puts
 * DeactivateDeviceAttribute on the owner, and ActiveDeviceAttributeHandler answers by clearing the
 * held device, which leads to Deactivate. The checks after activation and the hand-back after a
 * discovery each wait a frame, so both look at the owner again. The clearing behaviour and the
 * reaction handler reach the device through references that may be empty.
 */
#include "gameplay/devices/Bulldozer.h"

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/devices/DeviceAttributes.h"
#include "gameplay/devices/Machines.h"
#include "gameplay/discovering/DiscoveringAttributes.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

using fundamentals::EffectsTag;
using fundamentals::VariablesTag;

// ---------------------------------------------------------------- device

void BulldozerDevice::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
}

void BulldozerDevice::Awake() {
  // The destination is position plus forward vector: at (2, 0, 3) facing (0, 0, 1) it becomes (2,
  // 0, 4).
  if (auto destination = GetAttribute<VariablesTag, units::DestinationPointAttribute>())
    destination->SetValue(GetTransform().Position() + GetTransform().Forward());
  if (DiscoverableObject* discoverable = _discoverable.Get(); discoverable && discoverable->IsDiscovered())
    GetGameObject().SetActive(false);
}

void BulldozerDevice::Activate(fundamentals::IAttributable* ownerAttributable) {
  // The base call comes first because it stores the owner that the lines below read through
  // Owner().
  UsableDevice::Activate(ownerAttributable);
  if (engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(false);
  if (fundamentals::IAttributable* owner = Owner()) owner->AddAttribute<EffectsTag, DrivingEffectAttribute>();
  if (engine::VirtualCamera* camera = _camera.Get()) camera->GetTransform().SetParent(nullptr);
  if (_dataManager)
    _camerasController = _dataManager->GetDataRef<units::CamerasController>(units::CamerasController::CamerasControllerId);
  // The controller is kept in a member so that Deactivate resets the camera on the one that was
  // given it here.
  if (units::CamerasController* cameras = _camerasController.Get()) cameras->SetCamera(_camera);
  StartRoutine(AfterActivation());
}

engine::Task<void> BulldozerDevice::AfterActivation() {
  co_await engine::NextFrame();
  if (!Owner()) co_return;
  DiscoverableObject* discoverable = _discoverable.Get();
  if (discoverable && discoverable->IsDiscovered()) {
    GiveBack();
    co_return;
  }
  // The flag keeps a second pass through this routine from subscribing twice, since Deactivate
  // unsubscribes once.
  if (discoverable && !_listening) {
    discoverable->OnDiscovered().Subscribe<&BulldozerDevice::HandleDiscovering>(this);
    _listening = true;
  }
}

// Giving back right here could reach Deactivate, which unsubscribes from this event, while the
// event is still being raised; the routine moves that to the next frame.
void BulldozerDevice::HandleDiscovering(IDiscoverable&) { StartRoutine(GiveBackNextFrame()); }

engine::Task<void> BulldozerDevice::GiveBackNextFrame() {
  co_await engine::NextFrame();
  // The ride may have ended meanwhile: give back only what is still held.
  if (Owner()) GiveBack();
}

// The marker can be consumed inside AddAttribute, so the device may already be deactivated and
// without an owner when this returns.
void BulldozerDevice::GiveBack() {
  if (fundamentals::IAttributable* owner = Owner()) owner->AddAttribute<EffectsTag, DeactivateDeviceAttribute>();
}

void BulldozerDevice::Deactivate() {
  if (engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(true);
  if (fundamentals::IAttributable* owner = Owner()) owner->RemoveAttribute<EffectsTag, DrivingEffectAttribute>();
  if (units::CamerasController* cameras = _camerasController.Get()) cameras->ResetCamera();
  if (DiscoverableObject* discoverable = _discoverable.Get(); discoverable && _listening)
    discoverable->OnDiscovered().Unsubscribe<&BulldozerDevice::HandleDiscovering>(this);
  // Cleared even when the discoverable is gone, so that the next ride can subscribe again.
  _listening = false;
  // Last, because it drops the owner that the removal of the driving effect above still needs.
  UsableDevice::Deactivate();
}

void BulldozerDevice::SerializeMembers(engine::Archive& archive) {
  UsableDevice::SerializeMembers(archive);
  archive.Field("_discoverable", _discoverable);
  archive.Field("_rigidbody", _rigidbody);
  archive.Field("_camera", _camera);
}

// ---------------------------------------------------------------- clearing

void BulldozerClearFundamentBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  auto* plot = dynamic_cast<LandPlotDiscoverable*>(&interplayObject);
  if (!plot) return;
  // The plot is discovered before the bulldozer is looked up, so a missing bulldozer costs only
  // the slow-down.
  plot->Discover();
  BulldozerDevice* bulldozer = _bulldozer.Get();
  if (!bulldozer) return;
  // Taking the maximum keeps repeated plots from adding up and a stronger slow-down from being
  // weakened: with a strength of 0.3, a value of 0.1 becomes 0.3 and 0.5 stays 0.5.
  if (auto slowDown = bulldozer->GetAttribute<EffectsTag, SlowDownEffectAttribute>())
    slowDown->SetValue(std::max(slowDown->Value(), _slowDownStrength));
}

void BulldozerClearFundamentBehaviour::Serialize(engine::Archive& archive) {
  economy::InterplayBehaviour::Serialize(archive);
  archive.Field("_bulldozer", _bulldozer);
  archive.Field("_slowDownStrength", _slowDownStrength);
}

// ---------------------------------------------------------------- reactions

void BulldozerDiscoverAttributeHandler::Construct(engine::di::IObjectResolver& resolver) {
  for (const auto& reaction : _discoverReactions)
    if (reaction) resolver.Inject(*reaction);
}

// A missing bulldozer or discoverable counts as not done, so the reactions still run without one.
bool BulldozerDiscoverAttributeHandler::BulldozerDone() const {
  BulldozerDevice* bulldozer = _bulldozer.Get();
  DiscoverableObject* discoverable = bulldozer ? bulldozer->Discoverable() : nullptr;
  return discoverable && discoverable->IsDiscovered();
}

void BulldozerDiscoverAttributeHandler::OnEnable() {
  fundamentals::IAttributable* bound = _attributable.Get();
  if (bound) bound->OnAttributeAdded.Subscribe<&BulldozerDiscoverAttributeHandler::HandleAttributeAdding>(this);
  // A discovery made before this enabling raised no event here, so the attribute is looked for
  // directly.
  if (bound && !BulldozerDone() && bound->ContainAttribute<VariablesTag, DiscoveredAttribute>()) {
    HandleDiscovering();
    return;
  }
  // Reached when nothing is bound, the bound object is undiscovered, or the bulldozer is done;
  // reactions still running from an earlier enabling are stopped.
  for (const auto& reaction : _discoverReactions)
    if (reaction) reaction->Interrupt(*this);
}

void BulldozerDiscoverAttributeHandler::OnDisable() {
  // Always: a re-enabled handler must not hear each discovery twice.
  if (fundamentals::IAttributable* bound = _attributable.Get())
    bound->OnAttributeAdded.Unsubscribe<&BulldozerDiscoverAttributeHandler::HandleAttributeAdding>(this);
}

void BulldozerDiscoverAttributeHandler::HandleAttributeAdding(const fundamentals::TagPtr& tag,
                                                              const fundamentals::AttributePtr& attribute) {
  // Asked at each event rather than once at enabling, because the bulldozer's discoverable may be
  // built in between.
  if (BulldozerDone()) return;
  if (dynamic_cast<const VariablesTag*>(tag.get()) && dynamic_cast<const DiscoveredAttribute*>(attribute.get()))
    HandleDiscovering();
}

void BulldozerDiscoverAttributeHandler::HandleDiscovering() {
  for (const auto& reaction : _discoverReactions)
    if (reaction) reaction->Perform(*this);
}

// An unknown key gives an empty reference and adds no entry to the dictionary.
engine::Ref<engine::Object> BulldozerDiscoverAttributeHandler::FindObject(const std::string& key) {
  auto found = _objectsDictionary.find(key);
  return found == _objectsDictionary.end() ? engine::Ref<engine::Object>() : found->second;
}

void BulldozerDiscoverAttributeHandler::Serialize(engine::Archive& archive) {
  fundamentals::AttributeHandler::Serialize(archive);
  archive.Field("_bulldozer", _bulldozer);
  archive.Field("_discoverReactions", _discoverReactions);
  archive.Field("_objectsDictionary", _objectsDictionary);
}

}  // namespace gameplay
