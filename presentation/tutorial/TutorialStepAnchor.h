#pragma once
// A scene component serving one tutorial step: while the step is current (the manager
// activated it) its step behaviours are applied; Complete() reports the step done.
// Subclasses watch a trigger that completes (see TutorialAnchors.h).
//
// Promises:
// - Construct injects every step behaviour, in list order, then keeps the manager.
// - Enabled, it registers with the manager from a routine that waits until it has the
//   manager (checked once per frame); disabled, it unregisters and stays as it was.
// - Activate runs every behaviour's Activate, Deactivate every behaviour's Deactivate,
//   in list order. Subclasses do that first and then watch or stop watching.
// - Destroyed while activated (its level unloaded during its step), it deactivates
//   first, so the step's changes to shared objects (time scale, camera, markers) go
//   with it.
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/di/Resolver.h"
#include "engine/scene/Component.h"

namespace presentation {

class TutorialManager;

// A change made while a step runs; the anchor calls Activate, then Deactivate.
class ITutorialStepBehavior : public virtual engine::Trackable {
 public:
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
};

using TutorialStepBehaviorPtr = std::shared_ptr<ITutorialStepBehavior>;

class TutorialStepAnchor : public engine::Component {
 public:
  void Construct(std::shared_ptr<TutorialManager> tutorialManager, engine::di::IObjectResolver& resolver);

  const std::string& Id() const { return _id; }
  // Between an activation and the next deactivation.
  bool IsActivated() const { return _activated; }

  virtual void Activate();
  virtual void Deactivate();
  void Complete();

  void Serialize(engine::Archive& archive) override;

  std::string _id;
  std::vector<TutorialStepBehaviorPtr> _tutorialStepBehaviors;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  std::shared_ptr<TutorialManager> _tutorialManager;

 private:
  engine::Task<void> RegisterWhenConstructed();

  bool _activated = false;
};

}  // namespace presentation
