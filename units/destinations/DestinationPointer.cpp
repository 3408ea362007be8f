/*
 * Seats pooled pointers on a target and returns them to their pool. Setting and resetting both
 * advance the placement number first, which ends earlier leases, and then move the transform and
 * raise the event. The marker is parented to its target, whereas the arrow is parented to the
 * player and only aims at the target. The arrow gets its player from the data manager, first in
 * Construct and then through updates while it is enabled.
 */
#include "units/destinations/DestinationPointer.h"

#include "engine/async/Wait.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/utilities/Extensions.h"

namespace units {

namespace math = engine::math;
using engine::Transform;

void DestinationPointer::Detach() {
  Transform& own = GetTransform();
  own.SetParent(nullptr);
  own.SetLocalPosition(math::Zero);
  own.SetLocalRotation(math::Identity);
}

// ---------------------------------------------------------------- ObjectDestinationPointer

void ObjectDestinationPointer::SetDestination(engine::Ref<Transform> target) {
  NextPlacement();
  _target = target;
  Transform& own = GetTransform();
  // World placement need not be kept, since the local position and rotation are overwritten next,
  // which seats the marker at the target's origin.
  own.SetParent(target.Get(), false);
  own.SetLocalPosition(math::Zero);
  own.SetLocalRotation(math::Identity);
  OnDestinationSet.Raise(this);
}

void ObjectDestinationPointer::ResetDestination() {
  NextPlacement();
  _target.Reset();
  Detach();
  OnDestinationReset.Raise(this);
  // Comes last, so listeners of OnDestinationReset run before the pointer is released.
  Release();
}

// As a child the marker turns with its target; this undoes the turn after the updates.
void ObjectDestinationPointer::LateUpdate() { GetTransform().SetRotation(math::Identity); }

// ---------------------------------------------------------------- PlayerDirectionPointer

void PlayerDirectionPointer::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  _player = _dataManager->GetDataRef<Unit>(PlayerUnitId);
}

void PlayerDirectionPointer::HandleDataReceiving(const fundamentals::DataManager::Value& value) {
  _player = value.As<Unit>();
}

void PlayerDirectionPointer::OnEnable() {
  // A new source for each enabling, because the one cancelled in OnDisable stays cancelled.
  _cancellationSource.emplace();
  StartRoutine(SubscribeWhenReady(_cancellationSource->Token()));
}

engine::Task<void> PlayerDirectionPointer::SubscribeWhenReady(engine::CancellationToken token) {
  // Construct may run after OnEnable, so the subscription waits for the data manager; the token
  // ends that wait on disabling.
  auto ready = [this] { return _dataManager != nullptr; };
  co_await engine::Until(ready, token);
  _dataManager->SubscribeToDataUpdates<Unit>(
      PlayerUnitId, fundamentals::DataManager::Handler::Bind<&PlayerDirectionPointer::HandleDataReceiving>(this));
  // Set only once the subscription exists, so OnDisable removes nothing that was never added.
  _subscribed = true;
}

void PlayerDirectionPointer::OnDisable() {
  if (_subscribed && _dataManager)
    _dataManager->UnsubscribeToDataUpdates<Unit>(
        PlayerUnitId, fundamentals::DataManager::Handler::Bind<&PlayerDirectionPointer::HandleDataReceiving>(this));
  _subscribed = false;
  // Stops a wait still in progress, which could otherwise subscribe a disabled arrow.
  if (_cancellationSource) _cancellationSource->Cancel();
}

void PlayerDirectionPointer::SetDestination(engine::Ref<Transform> target) {
  NextPlacement();
  _target = target;
  Transform& own = GetTransform();
  // Without a player the parent stays as it is, and LateUpdate neither turns nor scales the arrow
  // until there is one.
  if (Unit* player = _player.Get()) own.SetParent(&player->GetTransform(), false);
  own.SetLocalPosition(math::Zero);
  own.SetLocalRotation(math::Identity);
  // Shown at once whatever the distance; LateUpdate scales it out again if the target is near.
  Activate();
  OnDestinationSet.Raise(this);
}

void PlayerDirectionPointer::ResetDestination() {
  NextPlacement();
  _lastTween.Kill(false);
  _target.Reset();
  Detach();
  Deactivate();
  OnDestinationReset.Raise(this);
  Release();
}

void PlayerDirectionPointer::ScaleContainer(float scale) {
  _lastTween.Kill(false);
  // Without a container an empty tween is stored, yet Activate and Deactivate still switch the
  // state that IsShown reports.
  _lastTween = _container ? engine::tween::ScaleTo(_container, scale, _scaleTime) : engine::Tween();
}

void PlayerDirectionPointer::Activate() {
  // LateUpdate calls this or Deactivate each frame; without the early return the tween would
  // restart every time and hardly progress.
  if (_isActive) return;
  ScaleContainer(1.0f);
  _isActive = true;
}

void PlayerDirectionPointer::Deactivate() {
  if (!_isActive) return;
  ScaleContainer(0.0f);
  _isActive = false;
}

void PlayerDirectionPointer::LateUpdate() {
  const Transform* target = _target.Get();
  const Unit* player = _player.Get();
  if (!target || !player) return;
  Transform& own = GetTransform();
  // Height is dropped before normalizing, so the arrow stays level: an offset of (3, 5, 4) gives
  // the direction (0.6, 0, 0.8).
  engine::Vector3 direction =
      math::Normalize(fundamentals::Vector3Extensions::ExcludeY(target->Position() - player->GetTransform().Position()));
  own.SetRotation(math::LookRotation(direction, math::Up));
  // The comparison is strict: with the default 3.0, a distance of 2.9 hides the arrow and exactly
  // 3.0 shows it.
  if (math::Distance(own.Position(), target->Position()) < _deactivateDistance)
    Deactivate();
  else
    Activate();
}

void PlayerDirectionPointer::Serialize(engine::Archive& archive) {
  DestinationPointer::Serialize(archive);
  archive.Field("_container", _container);
  archive.Field("_scaleTime", _scaleTime);
  archive.Field("_deactivateDistance", _deactivateDistance);
}

}  // namespace units
