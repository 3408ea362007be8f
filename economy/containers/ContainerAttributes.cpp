/*
 * Decides whether a container may receive an item, by free room or by the item's category, and
 * handles copying and storing of the attributes that hold those rules. The capacity checks share
 * CapacityAllows and differ in how they find their container; the category checks share
 * ItemCategoryOf and Listed and differ in how they treat the answer. Managers arrive through
 * Construct and are neither copied nor serialized, so a copied or loaded attribute needs its own
 * Construct call before it can look anything up. Category lists are stored as type names through
 * the JSON functions at the end.
 */
#include "economy/containers/ContainerAttributes.h"

#include <algorithm>
#include <cstdint>

#include "economy/inventory/InventoryManager.h"
#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemsManager.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"

namespace economy {

using fundamentals::IAttribute;

bool CapacityAllows(IItemsContainer& container, int amount) {
  auto capacity = container.GetAttribute<fundamentals::CharacteristicsTag, fundamentals::CapacityAttribute>();
  if (!capacity) return false;
  // Taken wide: stock and reservations may add up past the int range.
  std::int64_t used = 0;
  for (const auto& [id, stack] : container.Items())
    if (stack) used += stack->Amount();
  // Pending requests count as if they had already arrived, so the same free space is not promised
  // twice.
  for (const auto& [requestId, request] : container.ReceivingRequests()) used += request.Amount();
  // With a maximum of 10, stacks of 4 and 3 and a pending request of 2, used is 9 and the room is
  // 1: an amount of 1 passes and 2 is refused. An overfull container is held at 0 instead of going
  // negative.
  const std::int64_t room = std::max<std::int64_t>(std::int64_t{capacity->MaxValue()} - used, 0);
  return room >= amount;
}

bool CapacityRestrictionAttribute::CheckRestrictionPassing(const std::string&, int amount) {
  IItemsContainer* container = _container.Get();
  return container && CapacityAllows(*container, amount);
}

std::shared_ptr<IAttribute> CapacityRestrictionAttribute::CopyInstance() const {
  auto copy = std::make_shared<CapacityRestrictionAttribute>();
  copy->SetInstance(this);
  return copy;
}

void CapacityRestrictionAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_container", _container);
}

void CapacityRestrictionAltAttribute::Construct(std::shared_ptr<InventoryManager> inventoryManager) {
  _inventoryManager = std::move(inventoryManager);
}

bool CapacityRestrictionAltAttribute::CheckRestrictionPassing(const std::string&, int amount) {
  // The lookup runs only while _container is empty. Changing _itemsContainerId after a successful
  // lookup therefore does not by itself switch to another container.
  if (!_container && _inventoryManager) _container = _inventoryManager->GetItemContainer(_itemsContainerId);
  IItemsContainer* container = _container.Get();
  return container && CapacityAllows(*container, amount);
}

void CapacityRestrictionAltAttribute::SetInstance(const IAttribute* other) {
  auto* source = dynamic_cast<const CapacityRestrictionAltAttribute*>(other);
  if (!source) return;
  _itemsContainerId = source->_itemsContainerId;
  _container = source->_container;
  // Raised after both fields are set, so listeners see the id and the container that belong
  // together.
  OnChanged.Raise(*this);
}

std::shared_ptr<IAttribute> CapacityRestrictionAltAttribute::CopyInstance() const {
  auto copy = std::make_shared<CapacityRestrictionAltAttribute>();
  copy->SetInstance(this);
  return copy;
}

void CapacityRestrictionAltAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  // Only the id is stored; the container reference is found again from it at a check after
  // loading.
  archive.Field("_itemsContainerId", _itemsContainerId);
}

const std::type_info* ItemCategoryOf(const ItemsManager* itemsManager, const std::string& itemID) {
  if (!itemsManager) return nullptr;
  // dynamic_cast passes a null pointer through, so the next test covers both a missing definition
  // and one that carries no attributes.
  auto* definition = dynamic_cast<fundamentals::IAttributable*>(itemsManager->GetItemData(itemID).Get());
  if (!definition) return nullptr;
  auto category = definition->GetAttribute<fundamentals::StaticsTag, ItemTypeAttribute>();
  if (!category) return nullptr;
  // typeid on the dereferenced attribute gives its run-time class, not ItemTypeAttribute. The
  // type_info lives until the program ends, so the pointer stays valid after category is released.
  return &typeid(*category);
}

namespace {

// Compares the type_info objects rather than their addresses, and skips entries that have no type.
bool Listed(const std::vector<ItemTypeClass>& list, const std::type_info& type) {
  return std::any_of(list.begin(), list.end(), [&](const ItemTypeClass& c) { return c.type && *c.type == type; });
}

}  // namespace

void IncomatibleItemsTypesRestriction::Construct(std::shared_ptr<ItemsManager> itemsManager) {
  _itemsManager = std::move(itemsManager);
}

bool IncomatibleItemsTypesRestriction::CheckRestrictionPassing(const std::string& itemID, int) {
  const std::type_info* category = ItemCategoryOf(_itemsManager.get(), itemID);
  // An empty list refuses nothing. Without an items manager no category can be found, so the item
  // passes as well.
  return !category || !Listed(_itemTypes, *category);
}

void IncomatibleItemsTypesRestriction::SetInstance(const IAttribute* other) {
  auto* source = dynamic_cast<const IncomatibleItemsTypesRestriction*>(other);
  if (!source) return;
  _itemTypes = source->_itemTypes;
  OnChanged.Raise(*this);
}

std::shared_ptr<IAttribute> IncomatibleItemsTypesRestriction::CopyInstance() const {
  auto copy = std::make_shared<IncomatibleItemsTypesRestriction>();
  copy->SetInstance(this);
  return copy;
}

void IncomatibleItemsTypesRestriction::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_itemTypes", _itemTypes);
}

void RestricktedItemTypesRestriction::Construct(std::shared_ptr<ItemsManager> itemsManager) {
  _itemsManager = std::move(itemsManager);
}

bool RestricktedItemTypesRestriction::CheckRestrictionPassing(const std::string& itemID, int) {
  const std::type_info* category = ItemCategoryOf(_itemsManager.get(), itemID);
  // The reverse of the deny-list: an empty list, or a missing items manager, refuses every item.
  return category && Listed(_itemTypes, *category);
}

void RestricktedItemTypesRestriction::SetInstance(const IAttribute* other) {
  auto* source = dynamic_cast<const RestricktedItemTypesRestriction*>(other);
  if (!source) return;
  _itemTypes = source->_itemTypes;
  OnChanged.Raise(*this);
}

std::shared_ptr<IAttribute> RestricktedItemTypesRestriction::CopyInstance() const {
  auto copy = std::make_shared<RestricktedItemTypesRestriction>();
  copy->SetInstance(this);
  return copy;
}

void RestricktedItemTypesRestriction::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_itemTypes", _itemTypes);
}

void StartItemsAttribute::SetInstance(const IAttribute* other) {
  // A null argument or an attribute of another class leaves the current list untouched.
  if (auto* source = dynamic_cast<const StartItemsAttribute*>(other)) _startItems = source->_startItems;
}

std::shared_ptr<IAttribute> StartItemsAttribute::CopyInstance() const {
  auto copy = std::make_shared<StartItemsAttribute>();
  copy->SetInstance(this);
  return copy;
}

void StartItemsAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_startItems", _startItems);
}

// A new object is enough, because SetInstance does nothing for this marker.
std::shared_ptr<IAttribute> TempStatusAttribute::CopyInstance() const { return std::make_shared<TempStatusAttribute>(); }

std::shared_ptr<IAttribute> ItemsContainerAttribute::CopyInstance() const {
  auto copy = std::make_shared<ItemsContainerAttribute>();
  copy->SetInstance(this);
  return copy;
}

}  // namespace economy

namespace engine {

void JsonValue<economy::ItemTypeClass>::Write(Json& out, const economy::ItemTypeClass& value, Archive&) {
  if (!value.type)
    out = nullptr;
  else
    out = TypeRegistry::NameOf(*value.type);
}

void JsonValue<economy::ItemTypeClass>::Read(const Json& in, economy::ItemTypeClass& value, Archive& at) {
  if (!in.is_string()) at.Fail("expected the type name of an item category");
  const std::string& name = in.get_ref<const std::string&>();
  const TypeEntry* entry = TypeRegistry::Find(name);
  // A category is known by a sample of its class: only categories that can be made count.
  std::unique_ptr<Trackable> sample = entry && entry->create ? entry->create() : nullptr;
  // An unknown name, a class that cannot be created and a class that is not a category all end
  // here, since casting a null sample also gives null.
  if (!dynamic_cast<economy::ItemTypeAttribute*>(sample.get())) at.Fail("\"" + name + "\" is not an item category");
  // Relies on Fail not returning: entry is used without another null test.
  value.type = entry->type;
}

}  // namespace engine
