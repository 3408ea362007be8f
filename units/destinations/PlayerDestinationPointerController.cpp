/*
 * Turns two events into routines: a marker being set starts TakeOver, and the reset of the
 * followed marker starts Lose. Both wait until `_handlingDestination` is false, and TakeOver keeps
 * it true while its arrow is on the way, so Lose cannot change `_lastPointer` and `_playerPointer`
 * halfway through. Arrows come from the same manager and raise the same event, so the handler must
 * ignore them or each arrow would ask for another.
 */
#include "units/destinations/PlayerDestinationPointerController.h"

#include "engine/async/Wait.h"

namespace units {

using engine::Ref;

namespace {

// Clears the take-over flag when the take-over's frame ends, however it ends.
class HandlingScope {
 public:
  // Keeps the owner's life block because the routine's frame may be destroyed after the
  // controller, when `flag_` would refer to freed memory.
  HandlingScope(bool& flag, const engine::Trackable& owner) : flag_(flag), owner_(owner.Life()) { flag_ = true; }
  ~HandlingScope() {
    if (owner_->alive) flag_ = false;
  }
  HandlingScope(const HandlingScope&) = delete;
  HandlingScope& operator=(const HandlingScope&) = delete;

 private:
  bool& flag_;
  std::shared_ptr<engine::LifeBlock> owner_;
};

}  // namespace

void PlayerDestinationPointerController::Construct(std::shared_ptr<DestinationsManager> destinationsManager) {
  _destinationsManager = std::move(destinationsManager);
  // Preload runs detached and is static: it holds the manager itself and does not touch the
  // controller, which may be gone when the arrow arrives.
  if (_destinationsManager) Preload(_destinationsManager, Ref<engine::Transform>(&GetTransform())).Forget();
}

engine::Task<void> PlayerDestinationPointerController::Preload(std::shared_ptr<DestinationsManager> manager,
                                                               Ref<engine::Transform> at) {
  engine::Task<Ref<PlayerDirectionPointer>> pending = manager->SetPointerTarget<PlayerDirectionPointer>(at);
  Ref<PlayerDirectionPointer> arrow = co_await pending;
  manager->ResetPointerTarget(arrow.Get());
}

void PlayerDestinationPointerController::OnEnable() {
  // Remembers which manager was subscribed to, so OnDisable leaves that one even if Construct has
  // since supplied another, and skips it if it has died.
  _subscribed = Ref<DestinationsManager>(_destinationsManager.get());
  if (DestinationsManager* manager = _subscribed.Get())
    manager->OnDestinationSet.Subscribe<&PlayerDestinationPointerController::HandleDestinationSetting>(this);
}

void PlayerDestinationPointerController::OnDisable() {
  if (DestinationsManager* manager = _subscribed.Get())
    manager->OnDestinationSet.Unsubscribe<&PlayerDestinationPointerController::HandleDestinationSetting>(this);
  _subscribed.Reset();
}

void PlayerDestinationPointerController::HandleDestinationSetting(DestinationPointer* pointer) {
  if (!pointer || dynamic_cast<PlayerDirectionPointer*>(pointer)) return;
  StartRoutine(TakeOver(Ref<DestinationPointer>(pointer)));
}

engine::Task<void> PlayerDestinationPointerController::TakeOver(Ref<DestinationPointer> pointer) {
  auto idle = [this] { return !_handlingDestination; };
  co_await engine::Until(idle);
  HandlingScope handling(_handlingDestination, *this);

  // Address() tells whether a marker was being followed, Get() whether it still exists. The old
  // arrow has to go in both cases, but unsubscribing needs a live marker.
  if (_lastPointer.Address()) {
    if (DestinationPointer* last = _lastPointer.Get())
      last->OnDestinationReset.Unsubscribe<&PlayerDestinationPointerController::HandleDestinationReset>(this);
    _destinationsManager->ResetPointerTarget(_playerPointer.Get());
    // Markers are pooled, so the one just reset may be the one now being set. A Lose still waiting
    // for the earlier reset would then match its address and remove the new arrow.
    if (_resetPointerTokenSource) _resetPointerTokenSource->Cancel();
  }
  // Recorded and subscribed before the wait below, so a marker reset while its arrow is on the way
  // is noticed; Lose then waits for the flag and removes the arrow that arrived.
  _lastPointer = pointer;
  DestinationPointer* followed = pointer.Get();
  if (followed) followed->OnDestinationReset.Subscribe<&PlayerDestinationPointerController::HandleDestinationReset>(this);

  engine::Task<Ref<PlayerDirectionPointer>> pending = _destinationsManager->SetPointerTarget<PlayerDirectionPointer>(
      Ref<engine::Transform>(followed ? followed->Target() : nullptr));
  _playerPointer = co_await pending;
}

void PlayerDestinationPointerController::HandleDestinationReset(DestinationPointer* pointer) {
  _resetPointerTokenSource.emplace();
  StartRoutine(Lose(Ref<DestinationPointer>(pointer), _resetPointerTokenSource->Token()));
}

engine::Task<void> PlayerDestinationPointerController::Lose(Ref<DestinationPointer> pointer,
                                                            engine::CancellationToken token) {
  auto idle = [this] { return !_handlingDestination; };
  co_await engine::Until(idle, token);
  // If marker A was reset but B has been taken over meanwhile, the addresses differ and B's arrow
  // stays. Comparing addresses lets a destroyed marker still match.
  if (!pointer.Address() || pointer.Address() != _lastPointer.Address()) co_return;
  if (DestinationPointer* last = _lastPointer.Get())
    last->OnDestinationReset.Unsubscribe<&PlayerDestinationPointerController::HandleDestinationReset>(this);
  _lastPointer.Reset();
  _destinationsManager->ResetPointerTarget(_playerPointer.Get());
  _playerPointer.Reset();
}

}  // namespace units
