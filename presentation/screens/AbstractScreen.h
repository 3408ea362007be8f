#pragma once
// A screen with a display and a hide animation, played through animator triggers.
//
// Display and Hide only set their trigger. The animator's controller plays the
// animations, and the clips of its display and hide states call
// OnDisplayAnimationEnded and OnHideAnimationEnded through clip events at their end
// (screen animators run on unscaled time, so screens animate while the game is
// paused). Without an animator nothing is played and nothing is raised. A new
// Display or Hide leaves the running state, so its end event never comes; disabling
// the screen resets its animator, which does the same.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Event.h"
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
};

}  // namespace presentation
