/*
 * Ties scene objects to the destinations manager: targets register while enabled, one kind also
 * shows a marker, and the tester requests an arrow to the closest destination. Pointers arrive
 * through coroutines, so the requester may be disabled or destroyed by then; each coroutine checks
 * its owner again and hands an unwanted pointer back. A pointer that is kept is stored as a lease,
 * which OnDisable uses to return it only while the placement is still its own.
 */
#include "units/destinations/DestinationTargets.h"

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace units {

using engine::Ref;
using engine::Transform;

// ---------------------------------------------------------------- DestinationTarget

void DestinationTarget::Construct(std::shared_ptr<DestinationsManager> destinationsManager) {
  _destinationsManager = std::move(destinationsManager);
}

Transform* DestinationTarget::GetDestinationTarget() const {
  // Falls back to the component's own transform when no target is set or the set one no longer
  // exists.
  if (Transform* target = _destinationTarget.Get()) return target;
  return &GetTransform();
}

void DestinationTarget::OnEnable() {
  _cancellationSource.emplace();
  StartRoutine(RegisterWhenReady(_cancellationSource->Token()));
}

engine::Task<void> DestinationTarget::RegisterWhenReady(engine::CancellationToken token) {
  // The manager may be supplied after OnEnable, so registration waits for it.
  auto ready = [this] { return _destinationsManager != nullptr; };
  co_await engine::Until(ready, token);
  _destinationsManager->RegisterDestination(this);
}

void DestinationTarget::OnDisable() {
  if (_destinationsManager) _destinationsManager->UnregisterDestination(this);
  // Ends a wait still in progress, so a target disabled early is not registered later.
  if (_cancellationSource) _cancellationSource->Cancel();
}

void DestinationTarget::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_destinationKey", _destinationKey);
  archive.Field("_destinationTarget", _destinationTarget);
}

// ---------------------------------------------------------------- StaticDestinationTarget

void StaticDestinationTarget::OnEnable() {
  DestinationTarget::OnEnable();
  // The marker needs an explicit `_destinationTarget`; the fallback to the own transform in
  // GetDestinationTarget does not apply here.
  if (!_destinationsManager || !_destinationTarget) return;
  // The current `_disables` is passed by value, as a stamp of this enabling to compare after the
  // wait.
  ShowMarker(Ref<StaticDestinationTarget>(this), _destinationsManager, _destinationTarget, _disables).Forget();
}

// Works through its parameters rather than `this`: they live in the coroutine, so the manager
// stays usable even if the component is destroyed during the wait.
engine::Task<void> StaticDestinationTarget::ShowMarker(Ref<StaticDestinationTarget> self,
                                                       std::shared_ptr<DestinationsManager> manager,
                                                       Ref<Transform> target, unsigned disables) {
  engine::Task<Ref<ObjectDestinationPointer>> pending = manager->SetPointerTarget<ObjectDestinationPointer>(target);
  Ref<ObjectDestinationPointer> marker = co_await pending;
  StaticDestinationTarget* owner = self.Get();
  // Being active again is not enough. If the request was made at count 4 and the component was
  // disabled and enabled meanwhile, the count is 5: this marker belongs to the earlier enabling,
  // and the later one makes its own request.
  if (!owner || !owner->IsActiveAndEnabled() || owner->_disables != disables) {
    manager->ResetPointerTarget(marker.Get());
    co_return;
  }
  // The lease records the placement as it is now, say 7; the next set or reset makes it 8, and
  // Holds turns false.
  owner->_pointerInstance = PointerLease<ObjectDestinationPointer>(marker);
}

void StaticDestinationTarget::OnDisable() {
  // Counted on every disabling, so a marker still on its way is recognized as outdated when it
  // arrives.
  ++_disables;
  DestinationTarget::OnDisable();
  // The pointer may have been reset elsewhere and reused for another target; without the Holds
  // check this would take it from its new user.
  if (_destinationsManager && _pointerInstance.Holds()) _destinationsManager->ResetPointerTarget(_pointerInstance.Get());
  _pointerInstance.Reset();
}

// ---------------------------------------------------------------- DestinationTester

void DestinationTester::Construct(std::shared_ptr<DestinationsManager> destinationsManager) {
  _destinationsManager = std::move(destinationsManager);
}

void DestinationTester::OnEnable() {
  if (!_destinationsManager) return;
  // Closeness is asked for relative to the tester's own transform.
  Ref<Transform> closest = _destinationsManager->GetClosestDestination(_destinationKey, Ref<Transform>(&GetTransform()));
  if (!closest) {
    engine::Log::Warning("Target doesn't exist!");
    return;
  }
  ShowArrow(Ref<DestinationTester>(this), _destinationsManager,
            _destinationsManager->SetPointerTarget<PlayerDirectionPointer>(_destinationKey, closest))
      .Forget();
}

engine::Task<void> DestinationTester::ShowArrow(Ref<DestinationTester> self, std::shared_ptr<DestinationsManager> manager,
                                                engine::Task<Ref<PlayerDirectionPointer>> request) {
  Ref<PlayerDirectionPointer> arrow = co_await request;
  DestinationTester* owner = self.Get();
  // A tester destroyed or disabled during the wait cannot keep the arrow, so it goes back through
  // the manager the coroutine holds.
  if (!owner || !owner->IsActiveAndEnabled()) {
    manager->ResetPointerTarget(arrow.Get());
    co_return;
  }
  owner->_pointerInstance = PointerLease<PlayerDirectionPointer>(arrow);
}

void DestinationTester::OnDisable() {
  if (_destinationsManager && _pointerInstance.Holds()) _destinationsManager->ResetPointerTarget(_pointerInstance.Get());
  // Cleared in either case, so the next disabling does not act on an old lease.
  _pointerInstance.Reset();
}

void DestinationTester::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_destinationKey", _destinationKey);
}

}  // namespace units
