#pragma once
// Building by delivery: the controller turns the items a construction site's
// container holds into the site's progress and discovers it when nothing is missing;
// the receiver is the site's face to the player's transfer behaviours.
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/ContainerAttributes.h"
#include "economy/containers/SimpleItemProviders.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/items/ItemAttributes.h"
#include "engine/scene/Component.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/discovering/DiscoveringAttributes.h"

namespace gameplay {

// Construct caches the discoverable's ItemsContainerAttribute, RequiredItemAttributes
// and ProgressAttribute, takes the named container from the inventory and gives that
// container, under ParametersTag, a new RequiredItemAttribute holding the first
// requirement's record: the transfer ramp reads it on the receiver's side. (Adding
// the discoverable's own attributes would merge them into one, equal by class.)
//
// While enabled, every item added to the container updates the progress: each
// requirement counts at most its own amount, so a surplus of one item never covers
// another's shortfall. Nothing missing discovers the object; a built object is left
// as it is.
class DiscoverableController : public engine::Component {
 public:
  void Construct(std::shared_ptr<economy::InventoryManager> inventoryManager);
  void UpdateProgress();

  const engine::Ref<economy::IItemsContainer>& Container() const { return _itemsContainer; }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<DiscoverableObject> _discoverable;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleItemAdded(const std::string& id, int amount);

  std::shared_ptr<economy::InventoryManager> _inventoryManager;
  std::shared_ptr<economy::ItemsContainerAttribute> _itemContainerAttribute;
  std::vector<std::shared_ptr<economy::RequiredItemAttribute>> _requiredItemAttributes;
  std::shared_ptr<ProgressAttribute> _progressAttribute;
  engine::Ref<economy::IItemsContainer> _itemsContainer;
  engine::Ref<economy::IItemsContainer> _subscribed;
};

// The receiver of a construction site: bound to the container the discoverable names
// (ParametersTag ItemsContainerAttribute). It accepts an item only while its first
// requirement still misses that much, counting the items held and the pending
// receiving requests, and the container accepts it too. Requests themselves go to
// the container unchecked (as SimpleItemReceiver's do), so a site fed by providers
// that request without asking needs a capacity restriction on its container.
class DiscoverableItemReceiver : public economy::SimpleItemReceiver {
 public:
  void Construct(std::shared_ptr<economy::InventoryManager> inventoryManager);
  bool CheckReceivingPossibility(const std::string& id, int amount) override;

  void Serialize(engine::Archive& archive) override;

  engine::Ref<DiscoverableObject> _discoverableObject;

 private:
  std::vector<std::shared_ptr<economy::RequiredItemAttribute>> _requiredItemAttributes;
};

}  // namespace gameplay
