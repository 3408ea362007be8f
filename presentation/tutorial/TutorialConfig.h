#pragma once
// The tutorial's configuration assets: sequences of step ids, and the list of
// sequences with the save key of the passed ones.
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace presentation {

// A sequence is one asset: two sequences are the same only when they are the same
// asset, whatever their ids.
class TutorialSequence : public engine::ScriptableObject {
 public:
  const std::string& Id() const { return _id; }
  const std::vector<std::string>& TutorialSteps() const { return _tutorialSteps; }
  // Not consulted: a passed sequence never runs again.
  bool IsRepeatable() const { return _isRepeatable; }

  // The step after the first occurrence of `id`; "" when `id` is the last step or is
  // not a step of the sequence.
  std::string GetNextStep(const std::string& id) const;

  void Serialize(engine::Archive& archive) override;

  std::string _id;
  std::vector<std::string> _tutorialSteps;
  bool _isRepeatable = false;
};

class TutorialConfig : public engine::ScriptableObject {
 public:
  const std::string& TutorialDatabaseKey() const { return _tutorialDatabaseKey; }
  // In start order.
  const std::vector<engine::Ref<TutorialSequence>>& TutorialSequences() const { return _tutorialSequences; }

  void Serialize(engine::Archive& archive) override;

  std::string _tutorialDatabaseKey;
  std::vector<engine::Ref<TutorialSequence>> _tutorialSequences;
};

}  // namespace presentation
