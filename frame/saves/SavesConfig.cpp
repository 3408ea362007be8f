/*
 * Serializes the converter list after the fields of the ScriptableObject base.
 */
#include "frame/saves/SavesConfig.h"

#include "engine/serialization/Archive.h"

namespace frame {

void SavesConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_savesConverters", _savesConverters);
}

}  // namespace frame
