/*
 * Reads or writes an item id and its amount through an archive.
 */
#include "economy/items/ItemParameters.h"

#include "engine/serialization/Archive.h"

namespace economy {

void ItemParameters::Serialize(engine::Archive& archive) {
  archive.Field("_id", _id);
  archive.Field("_amount", _amount);
}

}  // namespace economy
