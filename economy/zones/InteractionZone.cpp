/*
 * Physics callbacks pick one target, the frame update times its stay, and events report the
 * result; a handler turns the start and stop events into calls on its behaviours. Enter stores the
 * target, Update ticks the watch and starts the interaction, and an exit or a lost target goes
 * through Leave, which empties the shared state with Clear. Address() tells whether a target is
 * held and Get() whether it still exists, so a destroyed target occupies the zone until Leave
 * runs.
 */
#include "economy/zones/InteractionZone.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/di/Resolver.h"
#include "engine/serialization/Archive.h"

namespace economy {

using engine::Collider;
using engine::GameObject;

// ---------------------------------------------------------------- InteractionZone

float InteractionZone::Progress() const {
  // A zero duration would divide by zero. With both times at 0.5, a watch at 0.75 gives 0.5, and
  // one at 0.25 gives -0.5, clamped to 0.
  if (timeToTrigger == 0) return 0;
  return std::clamp((_watch.Time - startDelay) / timeToTrigger, 0.0f, 1.0f);
}

void InteractionZone::Interact() {
  _interacted = true;
  OnInteractionStarted.Raise();
}

void InteractionZone::ResetTarget() {
  // Both events go out before Clear, so listeners can still read Target() and DwellTime() here.
  if (_target.Address()) OnLeaved.Raise(_target.Get());
  if (_interacted) OnInteractionStopped.Raise();
  Clear();
}

bool InteractionZone::TargetStillInside() const {
  const GameObject* target = _target.Get();
  const Collider* collider = _targetCollider.Get();
  return target && !target->IsDestroyRequested() && target->ActiveInHierarchy() && collider &&
         collider->IsActiveAndEnabled();
}

void InteractionZone::OnTriggerEnter(Collider& other) {
  // A target that vanished without an exit frees the zone for this comer.
  if (_target.Address() && !TargetStillInside()) Leave();
  if (_target.Address()) return;
  GameObject& object = other.GetGameObject();
  if (!mask.Contains(object.Layer())) return;
  _target = engine::Ref<GameObject>(&object);
  _targetCollider = engine::Ref<Collider>(&other);
  OnEntered.Raise(&object);
}

void InteractionZone::OnTriggerExit(Collider& other) {
  // Objects are compared, not colliders, so an exit by another collider of the held object also
  // frees the zone.
  if (!_target.Address() || _target.Get() != &other.GetGameObject()) return;
  Leave();
}

void InteractionZone::Update() {
  if (!_target.Address()) return;
  if (!TargetStillInside()) {
    Leave();
    return;
  }
  _watch.Tick(engine::Time::DeltaTime());
  if (!_interacted && _watch.Time >= timeToTrigger + startDelay) {
    // Set before raising: a listener that calls ResetTarget clears the flag, and setting it
    // afterwards would undo that.
    _interacted = true;
    OnInteractionStarted.Raise();
  }
}

void InteractionZone::Leave() {
  // Kept because Clear empties _target; OnLeaved goes out last, so its listeners find the zone
  // free.
  const engine::Ref<GameObject> left = _target;
  if (_interacted) OnInteractionStopped.Raise();
  Clear();
  OnLeaved.Raise(left.Get());
}

void InteractionZone::Clear() {
  _target.Reset();
  _targetCollider.Reset();
  _interacted = false;
  _watch.Reset();
}

void InteractionZone::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("startDelay", startDelay);
  archive.Field("timeToTrigger", timeToTrigger);
  archive.Field("mask", mask);
}

// ---------------------------------------------------------------- InteractionHandler

void InteractionHandler::Construct(engine::di::IObjectResolver& resolver) {
  for (const auto& behaviour : _interactionReaction)
    if (behaviour) resolver.Inject(static_cast<engine::Trackable&>(*behaviour));
}

void InteractionHandler::OnEnable() {
  // Remembers the zone subscribed to, so that OnDisable unsubscribes from that one even if
  // _interactionZone has been reassigned since.
  _subscribed = _interactionZone;
  if (InteractionZone* zone = _subscribed.Get()) {
    zone->OnInteractionStarted.Subscribe<&InteractionHandler::HandleInteractionStart>(this);
    zone->OnInteractionStopped.Subscribe<&InteractionHandler::HandleInteractionStop>(this);
  }
}

void InteractionHandler::OnDisable() {
  if (InteractionZone* zone = _subscribed.Get()) {
    zone->OnInteractionStarted.Unsubscribe<&InteractionHandler::HandleInteractionStart>(this);
    zone->OnInteractionStopped.Unsubscribe<&InteractionHandler::HandleInteractionStop>(this);
  }
  _subscribed.Reset();
}

void InteractionHandler::HandleInteractionStart() {
  // A behaviour may change the list while it runs.
  const auto behaviours = _interactionReaction;
  for (const auto& behaviour : behaviours)
    if (behaviour) behaviour->Perform(*this);
}

void InteractionHandler::HandleInteractionStop() {
  const auto behaviours = _interactionReaction;
  for (const auto& behaviour : behaviours)
    if (behaviour) behaviour->Interrupt(*this);
}

engine::Ref<engine::Object> InteractionHandler::FindObject(const std::string& key) {
  auto found = _objects.find(key);
  return found == _objects.end() ? engine::Ref<engine::Object>() : found->second;
}

void InteractionHandler::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_interactionZone", _interactionZone);
  archive.Field("_interactionReaction", _interactionReaction);
  archive.Field("_objects", _objects);
}

}  // namespace economy
