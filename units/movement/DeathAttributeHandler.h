#pragma once
// Switches a unit off while it holds a DeathAttribute under the effects tag: when the
// marker is added, the listed handlers are deactivated, the listed colliders disabled
// and the death trigger set; when it is removed, they are activated and enabled again
// and the animator goes back to its initial state. It listens while enabled.
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "fundamentals/behaviours/AbstractHandler.h"

namespace units {

class DeathAttributeHandler : public fundamentals::AttributeHandler {
 public:
  void SetAnimator(engine::Ref<engine::Animator> animator) { _animator = std::move(animator); }
  void SetHandlers(std::vector<engine::Ref<fundamentals::AbstractHandler>> handlers) { _abstractHandlers = std::move(handlers); }
  void SetColliders(std::vector<engine::Ref<engine::Collider>> colliders) { _colliders = std::move(colliders); }
  void SetDeathReactionParam(std::string name) { _deathReactionParam = std::move(name); }

  virtual void Kill();
  virtual void Resurrect();

  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HandleAttributeRemoved(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);

  engine::Ref<engine::Animator> _animator;
  std::vector<engine::Ref<fundamentals::AbstractHandler>> _abstractHandlers;
  std::vector<engine::Ref<engine::Collider>> _colliders;
  std::string _deathReactionParam;
  engine::Ref<fundamentals::IAttributable> _listened;
};

}  // namespace units
