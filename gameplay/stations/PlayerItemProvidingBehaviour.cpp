/*
 * Narrows the general item transfer to a player handing items to whatever receiver it meets.
 * Interplay filters the partner and the timing, Execute passes the pair to the inherited Run, and
 * LaunchReaction supplies the animation callback.
 */
#include "gameplay/stations/PlayerItemProvidingBehaviour.h"

#include "engine/serialization/Archive.h"

namespace gameplay {

void PlayerItemProvidingBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  auto* receiver = dynamic_cast<economy::IItemReceiver*>(&interplayObject);
  // Checked here too: a continuous provider calls every frame.
  if (!receiver || !_provider || !IsDue()) return;
  // The task is not awaited, so Interplay returns without waiting for the transfer to finish.
  Execute(_provider, engine::Ref<economy::IItemReceiver>(receiver)).Forget();
}

engine::Task<void> PlayerItemProvidingBehaviour::Execute(engine::Ref<economy::IItemProvider> provider,
                                                         engine::Ref<economy::IItemReceiver> receiver) {
  return Run(std::move(provider), std::move(receiver), Form::CheckedProviding);
}

// Gives an empty function when there is no animator or key, so a caller has to test it before
// calling.
std::function<void()> PlayerItemProvidingBehaviour::LaunchReaction() const {
  if (!_animator || _animationKey.empty()) return {};
  // Captures its own Ref and key instead of this behaviour, and looks the animator up when fired,
  // as it may be destroyed by then.
  return [animator = _animator, key = _animationKey] {
    if (engine::Animator* live = animator.Get()) live->SetTrigger(key);
  };
}

void PlayerItemProvidingBehaviour::Serialize(engine::Archive& archive) {
  // _itemsToTransmit, _transmitDelay, _stackSizeCurve and _container are inherited members
  // archived here. _lastReceiverId is left out, so the remembered partner is not stored.
  ItemsTransferBehaviour::Serialize(archive);
  archive.Field("_provider", _provider);
  archive.Field("_itemsToTransmit", _itemsToTransmit);
  archive.Field("_animator", _animator);
  archive.Field("_animationKey", _animationKey);
  archive.Field("_transmitDelay", _transmitDelay);
  archive.Field("_stackSizeCurve", _stackSizeCurve);
  archive.Field("_container", _container);
}

}  // namespace gameplay
