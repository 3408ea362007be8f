#pragma once
// The attributes of item containers: the restrictions asked before receiving, the
// markers read by the registry, the flight anchors and the container id of an object.
//
// The class names are stored type names: keep them as they are.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/items/ItemsManager.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/StringAttribute.h"

namespace economy {

class IItemContainerRestriction : public virtual engine::Trackable {
 public:
  virtual bool CheckRestrictionPassing(const std::string& itemID, int amount) = 0;
};

// The base of the restrictions under a container's StaticsTag. Equal only to itself;
// the concrete classes are equal by class.
class ItemContainerRestrictionAttribute : public fundamentals::IAttribute, public virtual IItemContainerRestriction {
 public:
  std::shared_ptr<fundamentals::IAttribute> GetInstance() override { return IAttribute::GetInstance(); }
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
};

// Passes when the room left by the container's capacity maximum, after every stack
// and every pending receiving request, covers the amount. The capacity value itself is
// not used; a container without a CharacteristicsTag CapacityAttribute has no room.
bool CapacityAllows(IItemsContainer& container, int amount);

// Capacity of a directly referenced container; without one every amount is refused.
// SetInstance copies nothing, so a copy has no container.
class CapacityRestrictionAttribute : public ItemContainerRestrictionAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(CapacityRestrictionAttribute)

 public:
  bool CheckRestrictionPassing(const std::string& itemID, int amount) override;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<IItemsContainer> _container;
};

// Capacity of the container named by id, found through the registry at the first
// check ("Requested item container doesn't exist!" at each attempt until it exists)
// and kept from then on.
class CapacityRestrictionAltAttribute : public ItemContainerRestrictionAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(CapacityRestrictionAltAttribute)

 public:
  void Construct(std::shared_ptr<InventoryManager> inventoryManager);
  bool CheckRestrictionPassing(const std::string& itemID, int amount) override;
  // Takes the id and the found container of another of its class, then notifies.
  void SetInstance(const fundamentals::IAttribute* other) override;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

  std::string _itemsContainerId;
  std::shared_ptr<InventoryManager> _inventoryManager;
  engine::Ref<IItemsContainer> _container;
};

// An item category class (a subclass of ItemTypeAttribute), written as its registered
// type name. Reading refuses a name that is not a registered category.
struct ItemTypeClass {
  const std::type_info* type = nullptr;

  template <class T>
  static ItemTypeClass Of() {
    return {&typeid(T)};
  }
  bool operator==(const ItemTypeClass& other) const {
    return type == other.type || (type && other.type && *type == *other.type);
  }
};

// The exact class of the category of an item id, or null when the id has no
// attributable definition or the definition no StaticsTag ItemTypeAttribute.
const std::type_info* ItemCategoryOf(const ItemsManager* itemsManager, const std::string& itemID);

// Refuses items whose category class is listed (exact class, not a subclass); items
// without a definition or a category pass.
class IncomatibleItemsTypesRestriction : public ItemContainerRestrictionAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(IncomatibleItemsTypesRestriction)

 public:
  void Construct(std::shared_ptr<ItemsManager> itemsManager);
  bool CheckRestrictionPassing(const std::string& itemID, int amount) override;
  void SetInstance(const fundamentals::IAttribute* other) override;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

  std::vector<ItemTypeClass> _itemTypes;
  std::shared_ptr<ItemsManager> _itemsManager;
};

// The allow-list: passes only items whose category class is listed (exact class);
// items without a definition or a category are refused.
class RestricktedItemTypesRestriction : public ItemContainerRestrictionAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(RestricktedItemTypesRestriction)

 public:
  void Construct(std::shared_ptr<ItemsManager> itemsManager);
  bool CheckRestrictionPassing(const std::string& itemID, int amount) override;
  void SetInstance(const fundamentals::IAttribute* other) override;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

  std::vector<ItemTypeClass> _itemTypes;
  std::shared_ptr<ItemsManager> _itemsManager;
};

// The content of a container that has nothing saved. SetInstance and UpdateInstance
// take the other's list, without an event.
class StartItemsAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(StartItemsAttribute)

 public:
  const std::vector<ItemPtr>& StartItems() const { return _startItems; }

  std::shared_ptr<fundamentals::IAttribute> GetInstance() override { return IAttribute::GetInstance(); }
  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute* other) override { SetInstance(other); }
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

  std::vector<ItemPtr> _startItems;
};

// Marker: the registry empties the container when the level is cleaned up.
class TempStatusAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(TempStatusAttribute)

 public:
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Under DynamicsTag: where flying items leave a provider.
class ItemProviderTransformAttribute : public fundamentals::TransformAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ItemProviderTransformAttribute)

 public:
  using TransformAttribute::TransformAttribute;
};

// Under DynamicsTag: where flying items land at a receiver.
class ItemReceiverTransformAttribute : public fundamentals::TransformAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ItemReceiverTransformAttribute)

 public:
  using TransformAttribute::TransformAttribute;
};

// Under ParametersTag of another object: the id of its inventory container.
class ItemsContainerAttribute : public fundamentals::IdAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ItemsContainerAttribute)

 public:
  using IdAttribute::IdAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

}  // namespace economy

namespace engine {

template <>
struct TypeName<economy::ItemTypeClass> {
  static std::string Get() { return "Type"; }
};

template <>
struct JsonValue<economy::ItemTypeClass> {
  static void Write(Json& out, const economy::ItemTypeClass& value, Archive& at);
  static void Read(const Json& in, economy::ItemTypeClass& value, Archive& at);
};

}  // namespace engine
