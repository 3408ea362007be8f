/*
 * Attach runs every frame until an initialized inventory is found, then asks once for the
 * container, which arrives either directly or through the callback. Both ways lead to Subscribe,
 * which takes the starting amount before it begins to count changes.
 */
#include "app/MoneyTally.h"

#include "economy/inventory/InventoryManager.h"
#include "engine/di/Container.h"

namespace app {

// The handlers capture this, so they must be off the events before the tally goes.
MoneyTally::~MoneyTally() {
  if (economy::IItemsContainer* money = money_.Get()) {
    money->OnItemAdded().Unsubscribe(added_);
    money->OnItemRemoved().Unsubscribe(removed_);
  }
}

void MoneyTally::Attach(engine::di::Container* container) {
  if (requested_ || !container) return;
  auto inventory = container->TryResolve<economy::InventoryManager>();
  if (!inventory || !inventory->Initialized()) return;
  requested_ = true;
  // The waiting form of the lookup logs nothing while the container is missing.
  engine::Ref<economy::IItemsContainer> money =
      inventory->GetItemContainer(kContainerId, [this](economy::IItemsContainer& found) { Subscribe(found); });
  if (money) Subscribe(*money);
}

void MoneyTally::Subscribe(economy::IItemsContainer& money) {
  // A start amount marks an earlier subscription; a second one would count each change twice.
  if (start_) return;
  money_ = engine::Ref<economy::IItemsContainer>(&money);
  start_ = money.GetItemAmount(kItemId);
  added_ = [this](const std::string& id, int amount) {
    if (id == kItemId) earned_ += amount;
  };
  removed_ = [this](const std::string& id, int amount) {
    if (id == kItemId) spent_ += amount;
  };
  money.OnItemAdded().Subscribe(added_);
  money.OnItemRemoved().Subscribe(removed_);
}

}  // namespace app
