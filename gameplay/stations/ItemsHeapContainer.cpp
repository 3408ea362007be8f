/*
 * Splits a sum of money over the spawn points and counts the resulting pickups down to a
 * discovery. Construct stores the managers and starts SpawnMoneys, which loads a pickup and a
 * visual per point, joins them, and drops the result. WatchPickup ties each dropped pickup to this
 * heap through an entry in _watches, and that entry is what entitles a collection to count.
 * Collection events return through Unwatch to HandleContainerCollection, which lowers _itemsLeft
 * and finally calls Discover.
 */
#include "gameplay/stations/ItemsHeapContainer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemData.h"
#include "economy/rewards/Rewards.h"
#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"

namespace gameplay {

using engine::Ref;
using engine::Task;
using ModelContract = fundamentals::AddressableInstantiateContract<economy::ItemInstance>;

namespace {

using fundamentals::ReleaseInstance;

}  // namespace

ItemsHeapContainer::ItemsHeapContainer() : _itemContainer(std::make_shared<PickupContract>()) {}

void ItemsHeapContainer::Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                                   std::shared_ptr<frame::AssetsManager> assetsManager,
                                   std::shared_ptr<economy::ItemsManager> itemsManager) {
  // Has to precede the IsDiscovered test below, which depends on the state restored by the
  // registration.
  DiscoverableObject::Construct(std::move(dataManager));
  _assetsManager = std::move(assetsManager);
  _itemsManager = std::move(itemsManager);
  // Queued ahead of the early return, so a heap that spawns nothing still hands over its contract.
  if (_assetsManager && _itemContainer) _assetsManager->EnqueueContract(frame::ContractRef(_itemContainer));
  // Restored as discovered: its money was collected in an earlier run.
  if (IsDiscovered()) return;
  // Held in _routines so that OnDestroy can stop a spawning still waiting for assets.
  _routines.Start(SpawnMoneys());
}

// Works through the points one at a time, suspending at each load. For a total of 100 and 3 points
// the share is 33 and the amounts are 33, 33 and 34.
Task<void> ItemsHeapContainer::SpawnMoneys() {
  // Tested after the loads, because the heap can be destroyed while the coroutine is suspended.
  Ref<ItemsHeapContainer> self(this);
  const int points = static_cast<int>(_spawnPoints.size());
  // Set to the full number before the first await: a pickup collected while later points are still
  // loading must not bring the count to zero early.
  _itemsLeft = points;
  // The test for zero points avoids a division by zero.
  const int share = points == 0 ? 0 : _totalAmount / points;
  int left = _totalAmount;
  // The list may change while assets are awaited.
  const std::vector<Ref<engine::Transform>> spawnPoints = _spawnPoints;
  for (int i = 0; i < points; ++i) {
    const int amount = i == points - 1 ? left : share;
    // Deducted before any of the skips below, so the share of a point that spawns nothing is not
    // passed on to the last one. With 100 over 3 points, left goes 100, 67, 34, whether or not the
    // second pickup appears.
    left -= amount;

    std::shared_ptr<ModelContract> model;
    if (_itemsManager)
      if (auto* data = dynamic_cast<economy::ItemData*>(_itemsManager->GetItemData(_itemId).Get()))
        if (auto attribute = data->GetAttribute<fundamentals::StaticsTag, economy::ItemInstanceContractAttribute>())
          model = attribute->Contract();
    if (!model) {
      engine::Log::Error("Cannot present item instance!");
      continue;
    }
    if (!_assetsManager || !_itemContainer) continue;

    // Declared outside the try so that a pickup already loaded can still be released when loading
    // its visual throws.
    Ref<CollectableItemContainer> pickup;
    Ref<economy::ItemInstance> visual;
    try {
      Task<Ref<CollectableItemContainer>> pickupTask =
          _assetsManager->GetAsset<CollectableItemContainer>(frame::ContractRef(_itemContainer));
      pickup = co_await pickupTask;
      // No visual is requested without a pickup to carry it.
      if (pickup) {
        Task<Ref<economy::ItemInstance>> visualTask = _assetsManager->GetAsset<economy::ItemInstance>(frame::ContractRef(model));
        visual = co_await visualTask;
      }
    } catch (const std::exception&) {
      // The asset pipeline has logged it.
    }
    // The copied list keeps index i valid, but the transform it refers to may have been destroyed
    // during the loads.
    engine::Transform* point = spawnPoints[i].Get();
    // A point gets a complete pickup or none: if one part is missing, whatever did load is given
    // back. When the heap itself is gone the coroutine ends, since another round would read its
    // members.
    if (!self || !pickup || !visual || !point) {
      ReleaseInstance(visual);
      ReleaseInstance(pickup);
      if (!self) co_return;
      continue;
    }
    pickup->GetTransform().SetPosition(point->Position());
    pickup->GetTransform().SetRotation(point->Rotation());
    pickup->Initialize(*visual, economy::ItemReward("", _itemId, amount));
    // Watched before Drop, so a collection raised from the drop onwards is already counted.
    WatchPickup(*pickup);
    pickup->Drop(point->Position());
    _collectableItemContainers.push_back(pickup);
    _assetsManager->EnqueueContract(frame::ContractRef(model));
  }
}

// Keeps the two handlers in a Watch, because unsubscribing later needs the same handler objects.
// They capture Refs instead of raw pointers, so an event arriving after the heap has been
// destroyed finds null and does nothing.
void ItemsHeapContainer::WatchPickup(CollectableItemContainer& pickup) {
  Ref<ItemsHeapContainer> self(this);
  Ref<CollectableItemContainer> watched(&pickup);
  Watch watch;
  watch.pickup = watched;
  // Unwatch runs first and its result decides: a second collection event for the same pickup finds
  // no entry and leaves the count alone.
  watch.collected = engine::Event<>::Handler([self, watched] {
    ItemsHeapContainer* heap = self.Get();
    if (heap && heap->Unwatch(watched.Get())) heap->HandleContainerCollection();
  });
  watch.released = engine::Event<fundamentals::IAssetInstance&>::Handler([self, watched](fundamentals::IAssetInstance&) {
    if (ItemsHeapContainer* heap = self.Get()) heap->Unwatch(watched.Get());
  });
  pickup.OnCollected.Subscribe(watch.collected);
  pickup.OnReleased.Subscribe(watch.released);
  // Moved last, as the subscriptions above still read the handlers from this local.
  _watches.push_back(std::move(watch));
}

bool ItemsHeapContainer::Unwatch(const CollectableItemContainer* pickup) {
  // The null test matters: an entry whose pickup was destroyed also yields null and would
  // otherwise match a null argument.
  auto found = std::find_if(_watches.begin(), _watches.end(),
                            [&](const Watch& watch) { return pickup && watch.pickup.Get() == pickup; });
  if (found == _watches.end()) return false;
  // A destroyed pickup has no events left to leave, yet its entry is still erased below.
  if (CollectableItemContainer* live = found->pickup.Get()) {
    live->OnCollected.Unsubscribe(found->collected);
    live->OnReleased.Unsubscribe(found->released);
  }
  _watches.erase(found);
  return true;
}

void ItemsHeapContainer::HandleContainerCollection() {
  _itemsLeft -= 1;
  if (_itemsLeft <= 0) Discover();
}

void ItemsHeapContainer::OnDestroy() {
  // Stopped before the watches are cleared, so that the spawning cannot add new ones afterwards.
  _routines.StopAll();
  // Unsubscribes directly instead of calling Unwatch, which would erase from the list being
  // walked.
  for (const Watch& watch : _watches)
    if (CollectableItemContainer* live = watch.pickup.Get()) {
      live->OnCollected.Unsubscribe(watch.collected);
      live->OnReleased.Unsubscribe(watch.released);
    }
  _watches.clear();
}

// The count and the watches are not archived; SpawnMoneys builds them again.
void ItemsHeapContainer::SerializeMembers(engine::Archive& archive) {
  DiscoverableObject::SerializeMembers(archive);
  archive.Field("_itemId", _itemId);
  archive.Field("_totalAmount", _totalAmount);
  archive.Field("_itemContainer", _itemContainer);
  archive.Field("_spawnPoints", _spawnPoints);
}

}  // namespace gameplay
