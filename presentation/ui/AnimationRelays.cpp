/*
 * Turns an animator's state callbacks into start and finish events, and forwards them through one
 * component. Entering or leaving a state raises the start event at once and launches a wait that
 * raises the finish event when the layer's transition ends. `_isActive` links the two directions:
 * each callback flips it, which ends a wait for the opposite one. The controller re-raises the
 * events with the id only, dropping the layer.
 */
#include "presentation/ui/AnimationRelays.h"

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"

namespace presentation {

using engine::Ref;

void AnimationBehaviour::OnStateEnter(engine::Animator& animator, int layerIndex) {
  // Set before the event is raised, so handlers that read IsActive see the new state.
  _isActive = true;
  OnAnimationStartEnter.Raise(_id, layerIndex);
  FinishAfterTransition(Ref<engine::Animator>(animator), layerIndex, true).Forget();
}

void AnimationBehaviour::OnStateExit(engine::Animator& animator, int layerIndex) {
  _isActive = false;
  OnAnimationStartExit.Raise(_id, layerIndex);
  FinishAfterTransition(Ref<engine::Animator>(animator), layerIndex, false).Forget();
}

engine::Task<void> AnimationBehaviour::FinishAfterTransition(Ref<engine::Animator> animator, int layer, bool entering) {
  // The wait may outlast the behaviour, so a reference is held and tested in place of a bare
  // `this`.
  Ref<AnimationBehaviour> self(this);
  auto transiting = [self, animator, layer, entering] {
    return self && self->_isActive == entering && animator && animator->IsInTransition(layer);
  };
  co_await engine::While(transiting);
  // The wait also ends when the behaviour is gone or the direction has flipped, so both are
  // checked again before any member is raised. A vanished animator alone does not suppress the
  // finish event.
  if (!self || _isActive != entering) co_return;
  if (entering)
    OnAnimationFinishEnter.Raise(_id, layer);
  else
    OnAnimationFinishExit.Raise(_id, layer);
}

void AnimationBehaviour::Serialize(engine::Archive& archive) {
  engine::StateMachineBehaviour::Serialize(archive);
  archive.Field("_id", _id);
}

void AnimationsController::Construct(engine::di::IObjectResolver& resolver) {
  engine::Animator* animator = _animator.Get();
  if (!animator) return;
  std::vector<Ref<AnimationBehaviour>> behaviours = animator->GetBehaviours<AnimationBehaviour>();
  for (const Ref<AnimationBehaviour>& behaviour : behaviours) {
    // Injected before subscribing, so no relay is connected to a behaviour still lacking its
    // dependencies.
    resolver.Inject(static_cast<engine::Trackable&>(*behaviour));
    behaviour->OnAnimationStartEnter.Subscribe<&AnimationsController::RelayStartEnter>(this);
    behaviour->OnAnimationFinishEnter.Subscribe<&AnimationsController::RelayFinishEnter>(this);
    behaviour->OnAnimationStartExit.Subscribe<&AnimationsController::RelayStartExit>(this);
    behaviour->OnAnimationFinishExit.Subscribe<&AnimationsController::RelayFinishExit>(this);
  }
  _animationsBehaviours.insert(_animationsBehaviours.end(), behaviours.begin(), behaviours.end());
}

void AnimationsController::SetTrigger(const std::string& id) {
  if (engine::Animator* animator = _animator.Get()) animator->SetTrigger(id);
}

void AnimationsController::SetValue(const std::string& id, bool value) {
  if (engine::Animator* animator = _animator.Get()) animator->SetBool(id, value);
}

void AnimationsController::SetValue(const std::string& id, int value) {
  if (engine::Animator* animator = _animator.Get()) animator->SetFloat(id, static_cast<float>(value));
}

void AnimationsController::SetValue(const std::string& id, float value) {
  if (engine::Animator* animator = _animator.Get()) animator->SetFloat(id, value);
}

void AnimationsController::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_animator", _animator);
}

}  // namespace presentation
