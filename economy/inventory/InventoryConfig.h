#pragma once
// The inventory's configuration asset. The registry keeps it but reads none of its
// values: containers take their start content from their StartItemsAttribute.
#include <string>
#include <vector>

#include "economy/items/ItemParameters.h"
#include "engine/scene/Object.h"

namespace economy {

class InventoryConfig : public engine::ScriptableObject {
 public:
  const std::string& InventoryDatabaseKey() const { return _inventoryDatabaseKey; }
  const std::vector<ItemParameters>& StartingItemsParameters() const { return _startingItemsParameters; }

  void Serialize(engine::Archive& archive) override;

  std::string _inventoryDatabaseKey;
  std::vector<ItemParameters> _startingItemsParameters;
  std::vector<std::string> _inventoryKeys;
};

}  // namespace economy
