/*
 * Upgrades stored container text in two steps: the text is parsed into plain id and amount
 * records, then each record is joined with its item definition to form a stack. A doubt at either
 * step returns the input text itself, so a value is converted as a whole or not at all, apart from
 * records without a definition.
 */
#include "economy/inventory/InventoryDatabaseConverter.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/items/ItemsManager.h"
#include "engine/serialization/Archive.h"
#include "frame/saves/IAlias.h"

namespace economy {
namespace {

// The records of the older form, or nothing when the text is not such a list.
std::optional<std::vector<ItemParameters>> ReadRecords(const std::string& value) {
  engine::Json json;
  try {
    json = engine::ParseJson(value);
  } catch (const engine::SerializationError&) {
    return std::nullopt;
  }
  if (!json.is_array()) return std::nullopt;
  std::vector<ItemParameters> records;
  for (const engine::Json& element : json) {
    if (!element.is_object()) return std::nullopt;
    std::string id;
    int amount = 0;
    // A missing or null id leaves the string empty, and Convert then gives the whole list back
    // unchanged.
    if (auto member = element.find("_id"); member != element.end() && !member->is_null()) {
      if (!member->is_string()) return std::nullopt;
      id = member->get<std::string>();
    }
    // A missing amount stays 0, while a null, a fraction or a text rejects the whole list.
    if (auto member = element.find("_amount"); member != element.end()) {
      if (!member->is_number_integer()) return std::nullopt;
      const auto wide = member->get<std::int64_t>();
      // Read at 64 bits first, so 3000000000 rejects the list instead of wrapping to a negative
      // int.
      if (!std::in_range<int>(wide)) return std::nullopt;
      amount = static_cast<int>(wide);
    }
    records.emplace_back(std::move(id), amount);
  }
  return records;
}

}  // namespace

void InventoryDatabaseConverter::Construct(std::shared_ptr<ItemsManager> itemsManager) {
  _itemsManager = std::move(itemsManager);
}

std::type_index InventoryDatabaseConverter::AliasType() const { return typeid(frame::InventorySavesAlias); }

std::string InventoryDatabaseConverter::Convert(const std::string& value) {
  std::optional<std::vector<ItemParameters>> records = ReadRecords(value);
  if (!records) return value;
  ItemsDictionary items;
  for (const ItemParameters& record : *records) {
    if (engine::Ref<fundamentals::IData> definition = _itemsManager ? _itemsManager->GetItemData(record.Id())
                                                                    : engine::Ref<fundamentals::IData>()) {
      // Emplace refuses a second stack for an id: with "wood" 3 and then "wood" 5 the old text is
      // returned, rather than one amount being picked.
      if (!items.emplace(record.Id(), std::make_shared<Item>(definition.Get(), record.Amount())).second) return value;
    }
    if (record.Id().empty()) return value;
  }
  return engine::ToJsonText(items, engine::TypeNames::All);
}

}  // namespace economy
