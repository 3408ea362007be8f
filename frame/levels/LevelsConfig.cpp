/*
 * Finds the level for a number, trying the basic levels first and then folding the number onto the
 * loop levels.
 */
#include "frame/levels/LevelsConfig.h"

namespace frame {

engine::Ref<LevelData> LevelsConfig::GetLevelData(int id) const {
  if (auto basic = _basicsLevelsDatas.find(id); basic != _basicsLevelsDatas.end() && basic->second)
    return basic->second;
  if (id < 1) return {};

  // Null entries are dropped here, so the fallback position cannot land on one.
  std::vector<engine::Ref<LevelData>> loops;
  for (const auto& [key, level] : _loopsLevelsDatas)
    if (level) loops.push_back(level);
  if (loops.empty()) return {};

  const int basics = BasicsLevelsCount();
  // With 3 basic levels, id 8 gives 8 - (7 / 3) * 3 = 2; if no loop level has key 2, position 1 is
  // taken.
  const int key = basics == 0 ? id : id - ((id - 1) / basics) * basics;
  if (auto loop = _loopsLevelsDatas.find(key); loop != _loopsLevelsDatas.end() && loop->second) return loop->second;
  return loops[static_cast<std::size_t>(key - 1) % loops.size()];
}

void LevelsConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_levelsDatabaseKey", _levelsDatabaseKey);
  archive.Field("_baseLevels", _baseLevels);
  archive.Field("_basicsLevelsDatas", _basicsLevelsDatas);
  archive.Field("_loopsLevelsDatas", _loopsLevelsDatas);
}

}  // namespace frame
