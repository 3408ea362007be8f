/*
 * Archives the inventory settings after the base class's own fields, with the strings below as
 * their stored field names.
 */
#include "economy/inventory/InventoryConfig.h"

#include "engine/serialization/Archive.h"

namespace economy {

void InventoryConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_inventoryDatabaseKey", _inventoryDatabaseKey);
  archive.Field("_startingItemsParameters", _startingItemsParameters);
  archive.Field("_inventoryKeys", _inventoryKeys);
}

}  // namespace economy
