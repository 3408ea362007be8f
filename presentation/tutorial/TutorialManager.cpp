/*
 * Runs the tutorial sequences as a queue of entries, each pairing a sequence asset with its
 * current step id. Initialize, which needs what Construct stores, reads the passed ids and queues
 * the rest; after that, anchors drive the queue by registering and by calling
 * CompleteTutorialStep. Activating or deactivating an anchor can call straight back in and change
 * the queue, so entries are looked up afresh afterwards, by asset and change count.
 */
#include "presentation/tutorial/TutorialManager.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "frame/saves/IAlias.h"
#include "presentation/tutorial/TutorialStepAnchor.h"

namespace presentation {

void TutorialManager::Construct(engine::Ref<TutorialConfig> tutorialConfig,
                                std::shared_ptr<frame::SavesManager> saveManager) {
  _tutorialConfig = std::move(tutorialConfig);
  _saveManager = std::move(saveManager);
}

void TutorialManager::Initialize() {
  TutorialConfig* config = _tutorialConfig.Get();
  if (!config) return;
  if (_saveManager) {
    auto stored = _saveManager->LoadKeyValue<std::optional<std::vector<std::string>>, frame::TutorialSavesAlias>(
        config->TutorialDatabaseKey(), _tutorialJsonSerializerSettings);
    if (stored && !stored->empty())
      _passedTutorialSequence.insert(_passedTutorialSequence.end(), stored->begin(), stored->end());
  }

  // Duplicates are judged by asset, not by id: two assets sharing an id are both queued unless
  // that id has passed by the time the second is reached.
  std::vector<const TutorialSequence*> seen;
  for (const engine::Ref<TutorialSequence>& entry : config->TutorialSequences()) {
    TutorialSequence* sequence = entry.Get();
    if (!sequence) {
      engine::Log::Error("Tutorial: an empty entry in the sequences list is skipped");
      continue;
    }
    if (std::find(seen.begin(), seen.end(), sequence) != seen.end()) {
      engine::Log::Error("Tutorial: sequence \"{}\" is listed twice; the second entry is skipped", sequence->Id());
      continue;
    }
    seen.push_back(sequence);
    if (sequence->TutorialSteps().empty()) {
      engine::Log::Error("Tutorial: sequence \"{}\" has no steps and is skipped", sequence->Id());
      continue;
    }
    if (CheckSequenceCompletion(sequence->Id())) continue;
    const std::string first = sequence->TutorialSteps().front();
    // The entry must be queued before the walk: ActivateAnchors looks it up and does nothing
    // without it.
    _tutorialStepsQueue.push_back({entry, first});
    ActivateAnchors(entry, first);
  }
}

void TutorialManager::RegisterTutorialAnchor(TutorialStepAnchor& anchor) {
  for (const auto& held : _tutorialStepAnchors)
    if (held.Get() == &anchor) return;
  // Stored before activation, so that a completion inside Activate finds this anchor in the list
  // and deactivates it. While the queue is empty, storing is all that happens.
  _tutorialStepAnchors.emplace_back(&anchor);
  // Activate may complete the step and alter the queue, which would invalidate this loop, so it
  // must return right after.
  for (const RunningSequence& running : _tutorialStepsQueue)
    if (running.step == anchor.Id()) {
      OnAnchorActivating.Raise(anchor);
      anchor.Activate();
      return;
    }
}

void TutorialManager::UnregisterTutorialAnchor(TutorialStepAnchor& anchor) {
  // The same pass drops references whose anchor is gone.
  std::erase_if(_tutorialStepAnchors,
                [&](const engine::Ref<TutorialStepAnchor>& held) { return held.Get() == &anchor || !held; });
}

void TutorialManager::CompleteTutorialStep(const std::string& stepId) {
  const std::string id = stepId;  // the caller's text may change during the walks
  auto found = std::find_if(_tutorialStepsQueue.begin(), _tutorialStepsQueue.end(),
                            [&](const RunningSequence& running) { return running.step == id; });
  if (found == _tutorialStepsQueue.end()) return;
  const engine::Ref<TutorialSequence> sequence = found->sequence;
  TutorialSequence* asset = sequence.Get();
  if (!asset) return;
  const std::string next = asset->GetNextStep(id);

  if (!next.empty()) {
    // The entry moves before the walks, so a repeated completion of the old id no longer finds
    // this sequence there. With steps a, b, completing a sets step b and raises changes from 0 to
    // 1. The walks can alter the queue, so `found` must not be used after them.
    found->step = next;
    ++found->changes;
    DeactivateAnchors(id);
    ActivateAnchors(sequence, next);
    return;
  }

  const unsigned changes = found->changes;
  DeactivateAnchors(id);
  // A deactivation may have completed this very step again, passing the sequence.
  if (!Unchanged(*asset, changes)) return;
  // Erased by asset because `found` may no longer be valid after the walk.
  std::erase_if(_tutorialStepsQueue, [&](const RunningSequence& running) { return running.sequence.Get() == asset; });
  const std::string sequenceId = asset->Id();
  // Recorded before the event, so a listener asking CheckSequenceCompletion already gets true.
  _passedTutorialSequence.push_back(sequenceId);
  OnSequenceCompleted.Raise(sequenceId);
  ReceivePassedTutorialSequencesToDatabase();
}

bool TutorialManager::CheckSequenceCompletion(const std::string& sequenceId) const {
  return std::find(_passedTutorialSequence.begin(), _passedTutorialSequence.end(), sequenceId) !=
         _passedTutorialSequence.end();
}

engine::Ref<TutorialSequence> TutorialManager::GetTutorialSequence(const std::string& id) const {
  for (const RunningSequence& running : _tutorialStepsQueue)
    if (running.step == id) return running.sequence;
  return {};
}

void TutorialManager::ReceivePassedTutorialSequencesToDatabase() {
  // Without a save manager or configuration, the passed sequences last only as long as this
  // manager.
  if (!_saveManager || !_tutorialConfig) return;
  _saveManager->SaveKeyValue<frame::TutorialSavesAlias>(_tutorialConfig->TutorialDatabaseKey(),
                                                         _passedTutorialSequence, _tutorialJsonSerializerSettings);
}

TutorialManager::RunningSequence* TutorialManager::Running(const TutorialSequence& sequence) {
  for (RunningSequence& running : _tutorialStepsQueue)
    if (running.sequence.Get() == &sequence) return &running;
  return nullptr;
}

bool TutorialManager::Unchanged(const TutorialSequence& sequence, unsigned changes) {
  // Also false once the sequence has passed and left the queue.
  const RunningSequence* running = Running(sequence);
  return running && running->changes == changes;
}

void TutorialManager::ActivateAnchors(const engine::Ref<TutorialSequence>& sequence, const std::string& step) {
  TutorialSequence* asset = sequence.Get();
  const RunningSequence* running = asset ? Running(*asset) : nullptr;
  if (!running) return;
  // Copied, since `running` may dangle once an anchor has been activated.
  const unsigned changes = running->changes;
  const std::vector<engine::Ref<TutorialStepAnchor>> anchors = _tutorialStepAnchors;
  for (const auto& held : anchors) {
    TutorialStepAnchor* anchor = held.Get();
    if (!anchor || anchor->Id() != step) continue;
    // An anchor activated earlier in this walk may have completed the step.
    if (!sequence || !Unchanged(*asset, changes)) return;
    OnAnchorActivating.Raise(*anchor);
    anchor->Activate();
  }
}

// Goes by id alone, so an anchor may be deactivated without having been activated, for instance
// when an earlier one completed the step during the activating walk; Deactivate has to cope with
// that.
void TutorialManager::DeactivateAnchors(const std::string& step) {
  const std::vector<engine::Ref<TutorialStepAnchor>> anchors = _tutorialStepAnchors;
  for (const auto& held : anchors)
    if (TutorialStepAnchor* anchor = held.Get(); anchor && anchor->Id() == step) anchor->Deactivate();
}

void TutorialManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  if (_tutorialConfig) builder.RegisterInstance(_tutorialConfig);
  else
    engine::Log::Error("TutorialManagerInstaller: no tutorial configuration is set");
  // The manager is registered even without a configuration; Initialize then returns at once.
  builder.RegisterEntryPoint<TutorialManager>(engine::di::Lifetime::Singleton);
}

void TutorialManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_tutorialConfig", _tutorialConfig);
}

}  // namespace presentation
