/*
 * Looks the container up by id on every call and forwards the amount to it, so it holds no
 * container between calls.
 */
#include "economy/inventory/InventoryCheat.h"

#include "economy/inventory/InventoryManager.h"
#include "engine/serialization/Archive.h"

namespace economy {

void InventoryCheat::Construct(std::shared_ptr<InventoryManager> inventory) { _inventory = std::move(inventory); }

void InventoryCheat::AddItem(int amount) {
  if (!_inventory) return;
  // For an empty or unregistered id the lookup logs a warning and gives an empty reference, and
  // nothing changes.
  if (auto container = _inventory->GetItemContainer(_itemsContainerId)) container->AddItem(_itemDataId, amount, false);
}

void InventoryCheat::RemoveItem(int amount) {
  if (!_inventory) return;
  if (auto container = _inventory->GetItemContainer(_itemsContainerId)) container->RemoveItem(_itemDataId, amount);
}

void InventoryCheat::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_itemsContainerId", _itemsContainerId);
  archive.Field("_itemDataId", _itemDataId);
}

}  // namespace economy
