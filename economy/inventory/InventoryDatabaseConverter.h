#pragma once
// Rewrites a stored container value of the older form (a JSON array of "_id"/"_amount"
// records) into the current stack dictionary. Anything else comes back unchanged: other
// JSON, lists written with type names, values already converted, a list holding a
// record without an id, and a list that names an id twice (which then reads as damaged).
// Records whose id has no definition are dropped.
#include <memory>
#include <string>

#include "economy/items/ItemsManager.h"
#include "frame/saves/SavesConverter.h"

namespace economy {

class InventoryDatabaseConverter : public frame::SavesConverter {
 public:
  void Construct(std::shared_ptr<ItemsManager> itemsManager);
  std::string Convert(const std::string& value) override;
  std::type_index AliasType() const override;

 private:
  std::shared_ptr<ItemsManager> _itemsManager;
};

}  // namespace economy
