#pragma once
// The tutorial: every configured sequence not passed yet runs side by side, each at
// its own current step; the anchors registered for a current step are activated, and
// a sequence moves on when an anchor of its step completes. Passed sequences are
// stored and never run again.
//
// Promises:
// - Start-up reads the stored list of passed ids (a text that cannot be read is
//   logged by the store and counts as nothing passed); stored ids no longer
//   configured are kept and written back. A configured sequence without steps, or
//   listed a second time, is refused with an error and the others still start.
// - An anchor registers once and is activated at once when a running sequence
//   stands at its id (once, for the first such sequence). Unregistering only drops it.
// - Completing an id moves the first running sequence standing there: the anchors of
//   the id are deactivated (for every sequence), those of the next step activated.
//   On the last step the sequence passes: OnSequenceCompleted is raised, then the
//   list is written. Ids that are not current are ignored.
// - OnAnchorActivating is raised with each anchor just before the manager activates it.
// - A completion inside a step change (an anchor whose goal is already met) runs at
//   once; the outer change then activates no anchor of a step that is no longer its
//   sequence's current one.
// - Walks go over snapshots: anchors may register or unregister meanwhile.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/serialization/Json.h"
#include "frame/saves/SavesManager.h"
#include "presentation/tutorial/TutorialConfig.h"

namespace presentation {

class TutorialStepAnchor;

class TutorialManager : public engine::di::IInitializable {
 public:
  struct RunningSequence {
    engine::Ref<TutorialSequence> sequence;
    std::string step;
    // Counts the step changes, so a walk notices one made inside it.
    unsigned changes = 0;
  };

  engine::Event<const std::string&> OnSequenceCompleted;
  // Lets a run tell which step behaviours acted, also over levels gone since.
  engine::Event<TutorialStepAnchor&> OnAnchorActivating;

  void Construct(engine::Ref<TutorialConfig> tutorialConfig, std::shared_ptr<frame::SavesManager> saveManager);
  void Initialize() override;

  void RegisterTutorialAnchor(TutorialStepAnchor& anchor);
  void UnregisterTutorialAnchor(TutorialStepAnchor& anchor);
  void CompleteTutorialStep(const std::string& id);

  bool CheckSequenceCompletion(const std::string& sequenceId) const;
  // The first running sequence whose current step is `id`, or empty.
  engine::Ref<TutorialSequence> GetTutorialSequence(const std::string& id) const;
  void ReceivePassedTutorialSequencesToDatabase();

  // In the order passed, stored ones first.
  const std::vector<std::string>& PassedTutorialSequences() const { return _passedTutorialSequence; }
  // In configuration order.
  const std::vector<RunningSequence>& RunningSequences() const { return _tutorialStepsQueue; }
  const std::vector<engine::Ref<TutorialStepAnchor>>& Anchors() const { return _tutorialStepAnchors; }

 private:
  RunningSequence* Running(const TutorialSequence& sequence);
  bool Unchanged(const TutorialSequence& sequence, unsigned changes);
  void ActivateAnchors(const engine::Ref<TutorialSequence>& sequence, const std::string& step);
  void DeactivateAnchors(const std::string& step);

  engine::Ref<TutorialConfig> _tutorialConfig;
  std::shared_ptr<frame::SavesManager> _saveManager;
  std::vector<std::string> _passedTutorialSequence;
  engine::TypeNames _tutorialJsonSerializerSettings = engine::TypeNames::All;
  std::vector<RunningSequence> _tutorialStepsQueue;
  std::vector<engine::Ref<TutorialStepAnchor>> _tutorialStepAnchors;
};

// Registers the configuration as an instance of its own type and the manager as an
// entry point.
class TutorialManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<TutorialConfig> _tutorialConfig;
};

}  // namespace presentation
