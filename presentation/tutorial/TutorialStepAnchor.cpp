/*
 * Ties a scene component to its tutorial step: it registers with the manager once constructed,
 * applies its behaviours while activated and passes its id on when done. Complete can lead the
 * manager to call Deactivate on this same anchor before it returns.
 */
#include "presentation/tutorial/TutorialStepAnchor.h"

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"
#include "presentation/tutorial/TutorialManager.h"

namespace presentation {

void TutorialStepAnchor::Construct(std::shared_ptr<TutorialManager> tutorialManager,
                                   engine::di::IObjectResolver& resolver) {
  for (const TutorialStepBehaviorPtr& behavior : _tutorialStepBehaviors)
    if (behavior) resolver.Inject(static_cast<engine::Trackable&>(*behavior));
  // Set last, since RegisterWhenConstructed takes the manager as the sign that construction is
  // done.
  _tutorialManager = std::move(tutorialManager);
}

void TutorialStepAnchor::Activate() {
  _activated = true;
  // A snapshot: a behaviour may change the scene, not this list, but stay safe.
  const std::vector<TutorialStepBehaviorPtr> behaviors = _tutorialStepBehaviors;
  for (const TutorialStepBehaviorPtr& behavior : behaviors)
    if (behavior) behavior->Activate();
}

void TutorialStepAnchor::Deactivate() {
  _activated = false;
  const std::vector<TutorialStepBehaviorPtr> behaviors = _tutorialStepBehaviors;
  for (const TutorialStepBehaviorPtr& behavior : behaviors)
    if (behavior) behavior->Deactivate();
}

void TutorialStepAnchor::Complete() {
  if (_tutorialManager) _tutorialManager->CompleteTutorialStep(_id);
}

void TutorialStepAnchor::OnEnable() { StartRoutine(RegisterWhenConstructed()); }

engine::Task<void> TutorialStepAnchor::RegisterWhenConstructed() {
  co_await engine::Until([this] { return _tutorialManager != nullptr; });
  _tutorialManager->RegisterTutorialAnchor(*this);
}

void TutorialStepAnchor::OnDisable() {
  // Otherwise a routine still waiting for the manager could register a disabled anchor.
  StopAllRoutines();
  if (_tutorialManager) _tutorialManager->UnregisterTutorialAnchor(*this);
}

void TutorialStepAnchor::OnDestroy() {
  // Once disabled, the anchor is off the manager's list and no step change deactivates it; the
  // virtual call also runs a subclass's clean-up.
  if (_activated) Deactivate();
}

void TutorialStepAnchor::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_id", _id);
  archive.Field("_tutorialStepBehaviors", _tutorialStepBehaviors);
}

}  // namespace presentation
