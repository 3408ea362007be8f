#pragma once
// Registers the one InventoryManager with its configuration ("inventoryConfig") and
// the containers it registers after every manager is initialized ("itemContainers").
#include <memory>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryConfig.h"
#include "engine/di/Installer.h"
#include "engine/serialization/Archive.h"

namespace economy {

// An entry of the installer's list: a data-asset container named by key
// ({"$asset": ...} or {"$ref": ...}), or a plain container held here ({"$type": ...}).
struct ItemsContainerSlot {
  engine::Ref<IItemsContainer> reference;
  std::shared_ptr<IItemsContainer> owned;

  IItemsContainer* Get() const { return owned ? owned.get() : reference.Get(); }
};

class InventoryManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<InventoryConfig> _inventoryConfig;
  std::vector<ItemsContainerSlot> _itemsContainers;
};

}  // namespace economy

namespace engine {

template <>
struct TypeName<economy::ItemsContainerSlot> : TypeName<economy::IItemsContainer> {};

template <>
struct JsonValue<economy::ItemsContainerSlot> {
  static void Write(Json& out, const economy::ItemsContainerSlot& slot, Archive& at);
  static void Read(const Json& in, economy::ItemsContainerSlot& slot, Archive& at);
};

}  // namespace engine
