#pragma once
// A trigger area that starts an interaction once an object of the mask's layers has
// stayed inside for `startDelay + timeToTrigger` seconds of game time, and the generic
// listener that runs behaviours on it.
//
// Promises (InteractionZone):
// - One target at a time: others entering while it is held are ignored, and stay
//   ignored after it leaves until they enter again.
// - OnInteractionStarted once per stay; OnInteractionStopped only when a target that
//   started it leaves. Leaving raises OnInteractionStopped (if started) then OnLeaved.
// - A target that is destroyed or deactivated inside, or whose collider stops being
//   tracked, is released at the next frame as if it had left (the engine sends no exit
//   for it); OnLeaved then carries null when the object is already gone.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "fundamentals/utilities/Timers.h"

namespace engine::di {
class IObjectResolver;
}

namespace economy {

class InteractionZone : public engine::Component {
 public:
  engine::Event<engine::GameObject*> OnEntered;
  engine::Event<engine::GameObject*> OnLeaved;
  engine::Event<> OnInteractionStarted;
  engine::Event<> OnInteractionStopped;

  float startDelay = 0.5f;
  float timeToTrigger = 0.5f;
  engine::LayerMask mask;

  // The current target, or null.
  engine::GameObject* Target() const { return _target.Get(); }
  // 0 before the start delay has passed, 1 once the interaction is due.
  float Progress() const;
  float DwellTime() const { return _watch.Time; }
  bool Interacted() const { return _interacted; }

  // Starts the interaction at once, with or without a target.
  void Interact();
  // Raises OnLeaved (with a target), then OnInteractionStopped (if started), and frees
  // the zone.
  void ResetTarget();

  void Serialize(engine::Archive& archive) override;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;

 private:
  void Leave();
  void Clear();
  bool TargetStillInside() const;

  fundamentals::StopWatch _watch;
  engine::Ref<engine::GameObject> _target;
  engine::Ref<engine::Collider> _targetCollider;
  bool _interacted = false;
};

// Performs its behaviours, in list order, when its zone's interaction starts and
// interrupts them, in the same order, when it stops; reacts only while enabled.
class InteractionHandler : public engine::Component, public virtual fundamentals::IImplementor {
 public:
  // Injects each behaviour, so that behaviours get their own dependencies.
  void Construct(engine::di::IObjectResolver& resolver);

  void HandleInteractionStart();
  void HandleInteractionStop();

  engine::Ref<engine::Object> FindObject(const std::string& key) override;

  void Serialize(engine::Archive& archive) override;

  engine::Ref<InteractionZone> _interactionZone;
  std::vector<std::shared_ptr<fundamentals::IBehaviour>> _interactionReaction;
  engine::OrderedMap<std::string, engine::Ref<engine::Object>> _objects;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<InteractionZone> _subscribed;
};

}  // namespace economy
