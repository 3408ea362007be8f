/*
 * Finds the step that follows a given one within a sequence, and hands the configuration assets'
 * fields to the archive.
 */
#include "presentation/tutorial/TutorialConfig.h"

#include <algorithm>

#include "engine/serialization/Archive.h"

namespace presentation {

std::string TutorialSequence::GetNextStep(const std::string& id) const {
  auto found = std::find(_tutorialSteps.begin(), _tutorialSteps.end(), id);
  // With steps a, b, c, the id "b" gives "c", while "c" or an unknown id gives "";
  // CompleteTutorialStep takes "" as the end.
  if (found == _tutorialSteps.end() || std::next(found) == _tutorialSteps.end()) return {};
  return *std::next(found);
}

void TutorialSequence::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_id", _id);
  archive.Field("_tutorialSteps", _tutorialSteps);
  archive.Field("_isRepeatable", _isRepeatable);
}

void TutorialConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_tutorialDatabaseKey", _tutorialDatabaseKey);
  archive.Field("_tutorialSequences", _tutorialSequences);
}

}  // namespace presentation
