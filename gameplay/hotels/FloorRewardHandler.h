#pragma once
// A reward pickup that may drop when a floor is built: with `_rewardChance` per floor,
// a pickup worth 0.6 to 1.4 times `_reward` is thrown from the floor to `_landPoint`.
// A missing item definition or model contract is logged ("Item not found!",
// "Cannot present item instance!") and nothing drops. The contracts are queued for
// release at the level change when the handler is constructed.
#include <memory>
#include <vector>

#include "economy/flight/TradeItemContainer.h"
#include "economy/items/ItemsManager.h"
#include "economy/rewards/Rewards.h"
#include "engine/async/Routines.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/pickups/CollectableItemContainer.h"

namespace gameplay {

class FloorRewardHandler : public fundamentals::AbstractHandler {
 public:
  FloorRewardHandler();

  void Construct(std::shared_ptr<economy::ItemsManager> itemsManager, std::shared_ptr<frame::AssetsManager> assetsManager);

  // The pickup dropped for a built floor (asynchronous); nothing when the chance says so.
  engine::Task<void> RewardFloor(engine::Ref<DiscoverableObject> floor);

  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<DiscoverableObject>> _discoverables;
  std::shared_ptr<fundamentals::AddressableInstantiateContract<economy::TradeItemContainer>> _tradeContainerContract;
  std::shared_ptr<fundamentals::AddressableInstantiateContract<CollectableItemContainer>> _collectableContainerContract;
  std::shared_ptr<economy::ItemReward> _reward;
  float _rewardChance = 0.4f;
  engine::Ref<engine::Transform> _landPoint;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void HandleFloorDiscovered(IDiscoverable& floor);
  std::shared_ptr<fundamentals::AddressableInstantiateContract<economy::ItemInstance>> ItemModel() const;

  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<economy::ItemsManager> _itemsManager;
  std::vector<engine::Ref<DiscoverableObject>> _subscribed;
  engine::RoutineSet _routines;
};

}  // namespace gameplay
