#pragma once
// A screen with a display and a hide animation, played through animator triggers.
//
// The headless animator plays no clips, so a tween of `_animationDuration` seconds of
// unscaled time (screens also run while the game is paused) stands in for the clip
// and ends the animation: OnDisplay or OnHide is raised when it completes. Without an
// animator nothing is played and nothing is raised, as with a screen that has no
// animations. A new Display or Hide, or disabling the screen, cuts the running one
// short without raising its event.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

class AbstractScreen : public UiElement {
 public:
  engine::Event<> OnDisplay;
  engine::Event<> OnHide;

  virtual void Display();
  virtual void Hide();

  // The ends of the animations; also called directly by screens that close at once.
  void OnDisplayAnimationEnded();
  void OnHideAnimationEnded();

  void Serialize(engine::Archive& archive) override;

 protected:
  void OnDisable() override;

  engine::Ref<engine::Animator> _animator;
  std::string _displayAnimationKey;
  std::string _hideAnimationKey;
  float _animationDuration = 0.25f;

 private:
  void Play(const std::string& trigger, void (AbstractScreen::*ended)());

  engine::Tween _animation;
};

}  // namespace presentation
