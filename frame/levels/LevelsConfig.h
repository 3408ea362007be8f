#pragma once
// The level list: the save key of the stored level pair, the base levels (loaded once
// at start-up, never unloaded by a level change), the basic levels by number and the
// loop levels that every number beyond them is mapped onto.
//
// GetLevelData(id), for level numbers from 1:
// - the basic level stored under id;
// - else, while any loop level exists, a loop level: the one stored under the loop key
//   k = id - ((id - 1) / B) * B (k = id when there are no basic levels, B = the count
//   of basic levels), so the numbers that earlier runs played keep their level; and
//   when no loop level is stored under k, the loop level at position (k - 1) modulo
//   the loop count, in key order. So every number from 1 has data while a loop level
//   exists, whatever the loop levels' keys;
// - else, and for numbers below 1, an empty Ref.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "frame/levels/LevelData.h"

namespace frame {

class LevelsConfig : public engine::ScriptableObject {
 public:
  const std::string& LevelsDatabaseKey() const { return _levelsDatabaseKey; }
  const std::vector<engine::Ref<LevelData>>& BaseLevels() const { return _baseLevels; }
  int BasicsLevelsCount() const { return static_cast<int>(_basicsLevelsDatas.size()); }
  int LoopsLevelsCount() const { return static_cast<int>(_loopsLevelsDatas.size()); }

  engine::Ref<LevelData> GetLevelData(int id) const;

  void Serialize(engine::Archive& archive) override;

  std::string _levelsDatabaseKey;
  std::vector<engine::Ref<LevelData>> _baseLevels;
  std::map<int, engine::Ref<LevelData>> _basicsLevelsDatas;
  std::map<int, engine::Ref<LevelData>> _loopsLevelsDatas;
};

}  // namespace frame
