#include "presentation/screens/AbstractScreen.h"

#include "engine/serialization/Archive.h"

namespace presentation {

void AbstractScreen::Display() { Play(_displayAnimationKey, &AbstractScreen::OnDisplayAnimationEnded); }

void AbstractScreen::Hide() { Play(_hideAnimationKey, &AbstractScreen::OnHideAnimationEnded); }

void AbstractScreen::Play(const std::string& trigger, void (AbstractScreen::*ended)()) {
  engine::Animator* animator = _animator.Get();
  if (!animator) return;
  _animation.Kill(false);
  animator->SetTrigger(trigger);
  // The tween stops by itself if the screen is destroyed, so `this` stays valid.
  _animation = engine::tween::To(*this, 0.0f, 1.0f, _animationDuration, [](float) {})
                   .SetEase(engine::Ease::Linear)
                   .SetUnscaled()
                   .OnComplete([this, ended] { (this->*ended)(); });
}

void AbstractScreen::OnDisplayAnimationEnded() { OnDisplay.Raise(); }

void AbstractScreen::OnHideAnimationEnded() { OnHide.Raise(); }

void AbstractScreen::OnDisable() {
  _animation.Kill(false);
  UiElement::OnDisable();
}

void AbstractScreen::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_animator", _animator);
  archive.Field("_displayAnimationKey", _displayAnimationKey);
  archive.Field("_hideAnimationKey", _hideAnimationKey);
  archive.Field("_animationDuration", _animationDuration);
}

}  // namespace presentation
