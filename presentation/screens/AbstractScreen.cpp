/*
 * Starts a screen's animations and announces when they have ended. Display and Hide return at
 * once, so code that must act on a fully shown or hidden screen has to wait for OnDisplay or
 * OnHide.
 */
#include "presentation/screens/AbstractScreen.h"

#include "engine/serialization/Archive.h"

namespace presentation {

void AbstractScreen::Display() {
  // The trigger name comes from data and must match one in the animator's controller.
  if (engine::Animator* animator = _animator.Get()) animator->SetTrigger(_displayAnimationKey);
}

void AbstractScreen::Hide() {
  if (engine::Animator* animator = _animator.Get()) animator->SetTrigger(_hideAnimationKey);
}

void AbstractScreen::OnDisplayAnimationEnded() { OnDisplay.Raise(); }

void AbstractScreen::OnHideAnimationEnded() { OnHide.Raise(); }

void AbstractScreen::OnDisable() {
  // An animator left running would still end the animation of a screen now gone.
  if (engine::Animator* animator = _animator.Get()) animator->Rebind();
  UiElement::OnDisable();
}

void AbstractScreen::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_animator", _animator);
  archive.Field("_displayAnimationKey", _displayAnimationKey);
  archive.Field("_hideAnimationKey", _hideAnimationKey);
}

}  // namespace presentation
