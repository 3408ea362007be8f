#pragma once
// A debugging component: adds or removes an amount of one item in one container.
// Nothing calls it; it is bound to controls by hand.
#include <memory>
#include <string>

#include "economy/inventory/InventoryManager.h"
#include "engine/scene/Component.h"

namespace economy {

class InventoryCheat : public engine::Component {
 public:
  void Construct(std::shared_ptr<InventoryManager> inventory);
  // Restrictions applied; nothing happens when the container is missing.
  void AddItem(int amount);
  void RemoveItem(int amount);

  void Serialize(engine::Archive& archive) override;

  std::string _itemsContainerId;
  std::string _itemDataId;

 private:
  std::shared_ptr<InventoryManager> _inventory;
};

}  // namespace economy
