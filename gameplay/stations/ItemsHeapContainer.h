#pragma once
// A heap of money: when the level is built it throws its total amount out as pickups,
// one per spawn point, and it is discovered once every one of them has been collected.
//
// Promises:
// - The amount is split by integer division, the remainder going to the last point,
//   so a total below the number of points gives 0-amount pickups (collected like the
//   others).
// - A heap already discovered when it registers (restored from the save) throws
//   nothing: what it paid stays paid.
// - Each pickup is watched from its spawning until it is collected or released: a
//   collection counts once, and a pickup that goes back to its pool uncollected (then
//   reused elsewhere) never counts for this heap.
// - Money without a model contract is logged ("Cannot present item instance!") and its
//   point spawns nothing, yet still counts, so such a heap is never discovered.
#include <memory>
#include <string>
#include <vector>

#include "economy/items/ItemsManager.h"
#include "engine/async/Routines.h"
#include "engine/core/Event.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/pickups/CollectableItemContainer.h"

namespace gameplay {

class ItemsHeapContainer : public DiscoverableObject {
 public:
  using PickupContract = fundamentals::AddressableInstantiateContract<CollectableItemContainer>;

  ItemsHeapContainer();

  // The discoverable's registration first, then: queues the pickup contract for release
  // at the level change and starts SpawnMoneys (unless the heap is already discovered).
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<economy::ItemsManager> itemsManager);

  engine::Task<void> SpawnMoneys();
  void HandleContainerCollection();

  int ItemsLeft() const { return _itemsLeft; }
  const std::vector<engine::Ref<CollectableItemContainer>>& CollectableItemContainers() const {
    return _collectableItemContainers;
  }

  std::string _itemId;
  int _totalAmount = 0;
  std::shared_ptr<PickupContract> _itemContainer;
  std::vector<engine::Ref<engine::Transform>> _spawnPoints;

 protected:
  void SerializeMembers(engine::Archive& archive) override;
  void OnDestroy() override;

 private:
  struct Watch {
    engine::Ref<CollectableItemContainer> pickup;
    engine::Event<>::Handler collected;
    engine::Event<fundamentals::IAssetInstance&>::Handler released;
  };
  void WatchPickup(CollectableItemContainer& pickup);
  // Drops the watch of the pickup; whether it was watched.
  bool Unwatch(const CollectableItemContainer* pickup);

  std::vector<engine::Ref<CollectableItemContainer>> _collectableItemContainers;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<economy::ItemsManager> _itemsManager;
  int _itemsLeft = 0;
  std::vector<Watch> _watches;
  engine::RoutineSet _routines;
};

}  // namespace gameplay
