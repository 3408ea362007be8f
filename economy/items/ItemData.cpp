/*
 * Serializes the configured list of item definitions after the base asset's own data.
 */
#include "economy/items/ItemData.h"

#include "engine/serialization/Archive.h"

namespace economy {

void ItemsConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_itemsDatas", _itemsDatas);
}

}  // namespace economy
