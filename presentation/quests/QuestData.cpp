/*
 * Loads and saves the quests configuration: the key of the quest save entry and the list of
 * definitions.
 */
#include "presentation/quests/QuestData.h"

#include "engine/serialization/Archive.h"

namespace presentation {

void QuestsConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_questsDatabaseKey", _questsDatabaseKey);
  archive.Field("_questDatas", _questDatas);
}

}  // namespace presentation
