#pragma once
// Reports of animator states: AnimationBehaviour, a state behaviour that tells when
// the transition into its state starts and finishes, and the same for the transition
// out; AnimationsController gathers the reports of one animator and sets its
// parameters (from code or from inspector calls).
//
// A finish report comes once the layer is no longer in a transition (tested once per
// frame, so at the earliest in the next frame), and is dropped when the opposite start
// came first: a state left before its entering ended never reports that entering's
// finish.
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "engine/scene/Component.h"

namespace presentation {

class AnimationBehaviour : public engine::StateMachineBehaviour {
 public:
  // The id and the layer index.
  engine::Event<const std::string&, int> OnAnimationStartEnter;
  engine::Event<const std::string&, int> OnAnimationFinishEnter;
  engine::Event<const std::string&, int> OnAnimationStartExit;
  engine::Event<const std::string&, int> OnAnimationFinishExit;

  const std::string& Id() const { return _id; }
  bool IsActive() const { return _isActive; }

  void OnStateEnter(engine::Animator& animator, int layerIndex) override;
  void OnStateExit(engine::Animator& animator, int layerIndex) override;

  void Serialize(engine::Archive& archive) override;

 private:
  engine::Task<void> FinishAfterTransition(engine::Ref<engine::Animator> animator, int layer, bool entering);

  std::string _id;
  bool _isActive = false;
};

class AnimationsController : public engine::Component {
 public:
  // The id alone.
  engine::Event<const std::string&> OnAnimationStartEnter;
  engine::Event<const std::string&> OnAnimationFinishEnter;
  engine::Event<const std::string&> OnAnimationStartExit;
  engine::Event<const std::string&> OnAnimationFinishExit;

  // Takes the animator's AnimationBehaviours in its order, has each injected and
  // relays their four reports.
  void Construct(engine::di::IObjectResolver& resolver);

  void SetTrigger(const std::string& id);
  void SetValue(const std::string& id, bool value);
  // Sets the float parameter `id` (not an integer one).
  void SetValue(const std::string& id, int value);
  void SetValue(const std::string& id, float value);

  const engine::Ref<engine::Animator>& Animator() const { return _animator; }
  const std::vector<engine::Ref<AnimationBehaviour>>& Behaviours() const { return _animationsBehaviours; }
  // For controllers made in code; data files set the field.
  void SetAnimator(engine::Ref<engine::Animator> animator) { _animator = std::move(animator); }

  void Serialize(engine::Archive& archive) override;

 private:
  void RelayStartEnter(const std::string& id, int) { OnAnimationStartEnter.Raise(id); }
  void RelayFinishEnter(const std::string& id, int) { OnAnimationFinishEnter.Raise(id); }
  void RelayStartExit(const std::string& id, int) { OnAnimationStartExit.Raise(id); }
  void RelayFinishExit(const std::string& id, int) { OnAnimationFinishExit.Raise(id); }

  engine::Ref<engine::Animator> _animator;
  std::vector<engine::Ref<AnimationBehaviour>> _animationsBehaviours;
};

}  // namespace presentation
