/*
 * Passes a level's name and scene records through an archive, after the base class's members.
 */
#include "frame/levels/LevelData.h"

namespace frame {

void LevelData::SerializeMembers(engine::Archive& archive) {
  AttributableScriptableData::SerializeMembers(archive);
  archive.Field("_name", _name);
  archive.Field("_loadingParameters", _loadingParameters);
}

}  // namespace frame
