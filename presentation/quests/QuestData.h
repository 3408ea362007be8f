#pragma once
// Quest definitions and the quests configuration.
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/Equality.h"

namespace presentation {

// Under StaticsTag: an IdAttribute (without it the definition is ignored), the
// activate and complete condition attributes, optionally a RewardAttribute.
class QuestData : public fundamentals::AttributableScriptableData {
 public:
  bool Equals(const engine::Trackable* other) const { return dynamic_cast<const QuestData*>(other) != nullptr; }
  std::size_t GetHashCode() const { return fundamentals::ClassNameHash("QuestData"); }
};

class QuestsConfig : public engine::ScriptableObject {
 public:
  const std::string& QuestsDatabaseKey() const { return _questsDatabaseKey; }
  const std::vector<engine::Ref<fundamentals::IData>>& QuestDatas() const { return _questDatas; }

  void Serialize(engine::Archive& archive) override;

  std::string _questsDatabaseKey;
  std::vector<engine::Ref<fundamentals::IData>> _questDatas;
};

}  // namespace presentation
