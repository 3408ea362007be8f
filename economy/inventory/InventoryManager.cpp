/*
 * Ties each container id to one shared stack dictionary for the whole run. Registration finds or
 * builds that dictionary, hands it to the container, saves it if it is new, and then runs the
 * lookups that were waiting for the id. The container changes the same dictionary the registry
 * holds, which is why saving can write straight from the container. Registered containers are held
 * by reference only, so one may vanish at any time and has to be checked again after foreign code
 * has run.
 */
#include "economy/inventory/InventoryManager.h"

#include <exception>
#include <optional>
#include <utility>

#include "economy/containers/ContainerAttributes.h"
#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemData.h"
#include "economy/items/ItemsManager.h"
#include "engine/core/Log.h"
#include "frame/saves/NoSaveAttribute.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/Tags.h"

namespace economy {

using frame::InventorySavesAlias;
using fundamentals::StaticsTag;

namespace {

// Type name on every object, simple assembly names.
constexpr engine::TypeNames kInventorySettings = engine::TypeNames::All;

}  // namespace

void InventoryManager::Construct(
    engine::di::Named<"inventoryConfig", engine::Ref<InventoryConfig>> inventoryConfig,
    std::shared_ptr<ItemsManager> itemsManager, std::shared_ptr<frame::SavesManager> savesManager,
    engine::di::Named<"itemContainers", std::vector<engine::Ref<IItemsContainer>>> itemContainers,
    engine::di::IObjectResolver& resolver) {
  _inventoryConfig = inventoryConfig.Value();
  _itemsManager = std::move(itemsManager);
  _savesManager = std::move(savesManager);
  _itemsContainersToInitialize = itemContainers.Value();
  _resolver = engine::Ref<engine::di::IObjectResolver>(&resolver);
}

void InventoryManager::PostInitialize() {
  for (const auto& entry : _itemsContainersToInitialize) {
    IItemsContainer* container = entry.Get();
    if (!container) continue;
    // One broken container must not keep the others from registering.
    try {
      // Injection comes first because registration initializes the container and may pass it to
      // waiting callbacks at once.
      if (engine::di::IObjectResolver* resolver = _resolver.Get())
        resolver->Inject(static_cast<engine::Trackable&>(*container));
      RegisterItemContainer(*container);
    } catch (const std::exception& e) {
      engine::Log::Error("Container {0} could not be registered: {1}", IdOf(*container), e.what());
    }
  }
  // Set even when some entries failed or were duplicates: it tells that the list has been gone
  // through, not that every container is registered.
  _initialized = true;
}

// Null stands both for an id without an entry and for an entry whose container has been destroyed.
IItemsContainer* InventoryManager::Registered(const std::string& id) {
  auto found = _itemContainers.find(id);
  return found == _itemContainers.end() ? nullptr : found->second.Get();
}

bool InventoryManager::RegisterItemContainer(IItemsContainer& container) {
  const std::string id = IdOf(container);
  if (Registered(id)) {
    engine::Log::Warning("Container " + id + " already registered!");
    return false;
  }
  // Assigned rather than emplaced, because the id may still have an entry for a destroyed
  // container, which emplace would leave in place.
  _itemContainers[id] = engine::Ref<IItemsContainer>(&container);

  // A dictionary kept from earlier in the run wins over the stored value, so a container that
  // registers again goes on with its current stacks and nothing is loaded or saved here.
  if (auto kept = _containersItems.find(id); kept != _containersItems.end()) {
    container.Initialize(kept->second);
  } else {
    auto items = std::make_shared<ItemsDictionary>();
    // The dictionary has to be kept under the id before the save below, since
    // SaveItemContainerData writes only the dictionary it finds here.
    _containersItems[id] = items;
    // A stored but empty dictionary is not null, so a container that was saved without stacks does
    // not receive its start items again.
    if (ItemsDictionaryPtr stored = LoadItemContainerData(id)) {
      for (auto& [itemId, stack] : *stored) items->emplace(itemId, stack);
    } else {
      FillFromStartItems(container, *items);
    }
    container.Initialize(items);
    SaveItemContainerData(container);
  }

  if (auto waiting = _requests.find(id); waiting != _requests.end()) {
    // The list is moved out and its entry erased before any callback runs: a callback may queue
    // new lookups, which would otherwise change the list during the loop, and each request runs
    // only once.
    std::vector<ActionData> callbacks = std::move(waiting->second);
    _requests.erase(waiting);
    for (const ActionData& request : callbacks)
      if (request.callback) request.callback(container);
  }
  return true;
}

void InventoryManager::FillFromStartItems(IItemsContainer& container, ItemsDictionary& items) {
  auto start = container.GetAttribute<StaticsTag, StartItemsAttribute>();
  if (!start) return;
  for (const ItemPtr& startStack : start->StartItems()) {
    if (!startStack || !startStack->HasItemId()) continue;
    const std::string itemId = startStack->ItemId();
    fundamentals::IData* definition = _itemsManager ? _itemsManager->GetItemData(itemId).Get() : nullptr;
    // A definition that is not an ItemData counts as none; the stack is still created, with a null
    // definition and its start amount.
    if (!dynamic_cast<ItemData*>(definition)) definition = nullptr;
    // The first start stack of an id wins: "wood" 5 followed by "wood" 3 gives 5.
    items.emplace(itemId, std::make_shared<Item>(definition, startStack->Amount()));
  }
}

void InventoryManager::UnregisterItemContainer(const std::string& id) { _itemContainers.erase(id); }

engine::Ref<IItemsContainer> InventoryManager::GetItemContainer(const std::string& id) {
  IItemsContainer* container = id.empty() ? nullptr : Registered(id);
  if (!container) engine::Log::Warning("Requested item container doesn't exist!");
  return engine::Ref<IItemsContainer>(container);
}

engine::Ref<IItemsContainer> InventoryManager::GetItemContainer(const std::string& id, ContainerCallback callback) {
  if (id.empty()) return {};
  // When the container is already registered the callback is dropped without being run, so the
  // caller has to use the returned reference.
  if (IItemsContainer* container = Registered(id)) return engine::Ref<IItemsContainer>(container);
  _requests[id].push_back({id, std::move(callback)});
  return {};
}

ItemsDictionaryPtr InventoryManager::LoadItemContainerData(const std::string& containerID) {
  if (!_savesManager) return nullptr;
  // Read through the closed type registry, as an item-stack dictionary only; the store
  // logs a damaged value and keeps a copy of its file.
  bool found = false;
  // The two results tell the cases apart: `found` false means nothing is stored and stays silent
  // here, while `found` true with an empty optional means the value could not be read.
  auto stored = _savesManager->LoadKeyValue<std::optional<ItemsDictionary>, InventorySavesAlias>(
      containerID, kInventorySettings, found);
  if (!found) return nullptr;
  if (!stored) {
    engine::Log::Error("Container {0}: its stored items cannot be read; it starts as if nothing were stored",
                       containerID);
    return nullptr;
  }
  return std::make_shared<ItemsDictionary>(std::move(*stored));
}

void InventoryManager::SaveItemContainerData(IItemsContainer& container) {
  if (!_savesManager || container.ContainAttribute<StaticsTag, frame::NoSaveAttribute>()) return;
  const std::string id = IdOf(container);
  // Only the dictionary handed out for the id is written under it: an ignored duplicate
  // must not replace the registered container's stacks.
  auto held = _containersItems.find(id);
  // The comparison is by address, so an equal copy is refused as well; a container must keep using
  // the dictionary it got in Initialize.
  if (held == _containersItems.end() || held->second.get() != &container.Items()) return;
  std::string text;
  try {
    // The text is built completely before the store is touched, so a failure here leaves the
    // earlier saved value in place.
    text = engine::ToJsonText(container.Items(), kInventorySettings);
  } catch (const engine::SerializationError& e) {
    engine::Log::Error("Container {0} is not saved: {1}", id, e.what());
    return;
  }
  _savesManager->SaveKeyData<InventorySavesAlias>(id, text);
}

void InventoryManager::CleanupTempContainers() {
  // Snapshots: removals raise events whose handlers may change the registry or stacks.
  std::vector<engine::Ref<IItemsContainer>> temporary;
  for (const auto& [id, entry] : _itemContainers)
    if (IItemsContainer* container = entry.Get())
      if (container->ContainAttribute<StaticsTag, TempStatusAttribute>()) temporary.push_back(entry);
  for (const auto& entry : temporary) {
    IItemsContainer* container = entry.Get();
    if (!container) continue;
    std::vector<ItemPtr> stacks;
    for (const auto& [itemId, stack] : container->Items())
      if (stack && stack->HasItemId()) stacks.push_back(stack);
    for (const ItemPtr& stack : stacks) {
      // A handler raised by the previous removal may have destroyed the container, and the raw
      // pointer would then dangle.
      if (!entry) break;
      // The amount is read now and not at the snapshot: if a handler has already lowered a stack
      // from 5 to 2, only 2 are removed.
      container->RemoveItem(stack->ItemId(), stack->Amount());
    }
    if (entry) SaveItemContainerData(*container);
  }
}

}  // namespace economy
