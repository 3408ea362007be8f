/*
 * Binds the inventory registry into dependency injection and archives the mixed list of containers
 * it starts with. An entry either refers to a container or owns one; the shape of its JSON decides
 * which on reading, and Install turns both kinds into plain references.
 */
#include "economy/inventory/InventoryManagerInstaller.h"

#include "economy/inventory/InventoryManager.h"

namespace economy {

void InventoryManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  std::vector<engine::Ref<IItemsContainer>> containers;
  // These references do not keep an owned container alive; its slot does. Slots that resolve to
  // nothing are left out.
  for (const ItemsContainerSlot& slot : _itemsContainers)
    if (IItemsContainer* container = slot.Get()) containers.emplace_back(container);
  // Both parameter names must match the Named parameters of InventoryManager::Construct.
  builder.RegisterEntryPoint<InventoryManager>(engine::di::Lifetime::Singleton)
      .WithParameter("inventoryConfig", _inventoryConfig)
      .WithParameter("itemContainers", std::move(containers));
}

void InventoryManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_inventoryConfig", _inventoryConfig);
  archive.Field("_itemsContainers", _itemsContainers);
}

}  // namespace economy

namespace engine {

void JsonValue<economy::ItemsContainerSlot>::Write(Json& out, const economy::ItemsContainerSlot& slot, Archive& at) {
  if (slot.owned)
    JsonValue<std::shared_ptr<economy::IItemsContainer>>::Write(out, slot.owned, at);
  else
    JsonValue<Ref<economy::IItemsContainer>>::Write(out, slot.reference, at);
}

void JsonValue<economy::ItemsContainerSlot>::Read(const Json& in, economy::ItemsContainerSlot& slot, Archive& at) {
  // Both members are cleared first, because Get prefers `owned` and a leftover one would hide a
  // newly read reference.
  slot = {};
  if (in.is_object() && (in.contains("$asset") || in.contains("$ref")))
    JsonValue<Ref<economy::IItemsContainer>>::Read(in, slot.reference, at);
  else
    JsonValue<std::shared_ptr<economy::IItemsContainer>>::Read(in, slot.owned, at);
}

}  // namespace engine
