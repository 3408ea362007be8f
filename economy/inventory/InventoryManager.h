#pragma once
// The registry of item containers by container id. It hands each container its stack
// dictionary when it registers (the one kept from an earlier registration in this run,
// else the stored value of InventorySavesAlias under the id, else the container's start
// items), keeps every dictionary until the game ends and writes a container's stacks
// whenever the container asks.
//
// Promises:
// - A duplicate registration logs "Container " + id + " already registered!" and is
//   ignored: the ignored container is not initialized, no waiting lookup runs, and its
//   own stacks are never written under that id (only the dictionary the registry handed
//   out for an id is ever saved under it).
// - A container with a StaticsTag NoSaveAttribute is never written, not even by the
//   registration or the clean-up.
// - A stored value that cannot be read (damaged, a "$type" that is not of this
//   system's classes or not an item stack, an old list that names an id twice) is
//   treated as absent, with an error line naming the container; the other containers
//   load as usual.
// - A registered container that has been destroyed counts as unregistered.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryConfig.h"
#include "economy/items/ItemsManager.h"
#include "engine/di/Container.h"
#include "frame/saves/SavesManager.h"

namespace economy {

class InventoryManager : public engine::di::IPostInitializable {
 public:
  using ContainerCallback = std::function<void(IItemsContainer&)>;

  void Construct(engine::di::Named<"inventoryConfig", engine::Ref<InventoryConfig>> inventoryConfig,
                 std::shared_ptr<ItemsManager> itemsManager, std::shared_ptr<frame::SavesManager> savesManager,
                 engine::di::Named<"itemContainers", std::vector<engine::Ref<IItemsContainer>>> itemContainers,
                 engine::di::IObjectResolver& resolver);

  // Injects and registers the installer's containers, in list order.
  void PostInitialize() override;
  bool Initialized() const { return _initialized; }

  // Whether the container was registered (false for a duplicate id).
  bool RegisterItemContainer(IItemsContainer& container);
  // The stacks stay with the registry; waiting lookups are kept.
  void UnregisterItemContainer(const std::string& id);

  // The registered container, or empty after logging "Requested item container doesn't exist!".
  engine::Ref<IItemsContainer> GetItemContainer(const std::string& id);
  // The registered container; otherwise empty, and `callback` runs once when a
  // container of that id registers (after earlier waiting lookups). An empty id gives
  // empty and queues nothing.
  engine::Ref<IItemsContainer> GetItemContainer(const std::string& id, ContainerCallback callback);

  // The stored stacks of the container id; null when nothing (readable) is stored.
  ItemsDictionaryPtr LoadItemContainerData(const std::string& containerID);
  void SaveItemContainerData(IItemsContainer& container);
  // Empties every registered container with a StaticsTag TempStatusAttribute (its
  // stacks stay, at 0, except stock reserved by pending providing requests) and saves it.
  void CleanupTempContainers();

 private:
  struct ActionData {
    std::string id;
    ContainerCallback callback;
  };

  IItemsContainer* Registered(const std::string& id);
  void FillFromStartItems(IItemsContainer& container, ItemsDictionary& items);

  engine::Ref<InventoryConfig> _inventoryConfig;
  std::shared_ptr<ItemsManager> _itemsManager;
  std::shared_ptr<frame::SavesManager> _savesManager;
  engine::Ref<engine::di::IObjectResolver> _resolver;
  std::unordered_map<std::string, ItemsDictionaryPtr> _containersItems;
  engine::OrderedMap<std::string, engine::Ref<IItemsContainer>> _itemContainers;
  std::unordered_map<std::string, std::vector<ActionData>> _requests;
  std::vector<engine::Ref<IItemsContainer>> _itemsContainersToInitialize;
  bool _initialized = false;
};

}  // namespace economy
