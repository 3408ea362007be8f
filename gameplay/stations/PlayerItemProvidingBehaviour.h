#pragma once
// The player's hand-over: items from the player's own provider (its backpack) to each
// receiver the player meets, one transfer at a time, with a flying item and a ramped
// amount (the transfer of economy/interplay/ItemsTransferBehaviours.h).
//
// Both sides are asked first, so a receiver's own check (a site that still misses
// the item) decides; the partner remembered for the ramp is the receiver. The animator
// trigger fires as each carrier takes off.
#include <functional>
#include <string>

#include "economy/interplay/ItemsTransferBehaviours.h"
#include "engine/animation/Animator.h"

namespace gameplay {

class PlayerItemProvidingBehaviour : public economy::ItemsTransferBehaviour {
 public:
  // With an IItemReceiver: Execute(_provider, it); anything else is ignored.
  void Interplay(economy::IInterplayObject& interplayObject) override;
  engine::Task<void> Execute(engine::Ref<economy::IItemProvider> provider, engine::Ref<economy::IItemReceiver> receiver);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<economy::IItemProvider> _provider;
  engine::Ref<engine::Animator> _animator;
  std::string _animationKey;
  std::string _lastReceiverId;

 protected:
  std::string& LastPartnerId() override { return _lastReceiverId; }
  std::function<void()> LaunchReaction() const override;
};

}  // namespace gameplay
