/*
 * Drops a pickup of random size when a listed floor is discovered. Construct stores the managers
 * and queues the asset contracts; enabling subscribes to the floors, and each discovery starts its
 * own RewardFloor coroutine in the routine set. The coroutine rolls the chance, checks the item
 * and its model, loads the pickup and then its visual, and either drops the pickup or releases
 * what it got.
 */
#include "gameplay/hotels/FloorRewardHandler.h"

#include <exception>

#include "economy/items/ItemData.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"

namespace gameplay {

using engine::Ref;
using engine::Task;
using ModelContract = fundamentals::AddressableInstantiateContract<economy::ItemInstance>;

namespace {

using fundamentals::ReleaseInstance;

}  // namespace

FloorRewardHandler::FloorRewardHandler()
    : _tradeContainerContract(std::make_shared<fundamentals::AddressableInstantiateContract<economy::TradeItemContainer>>()),
      _collectableContainerContract(std::make_shared<fundamentals::AddressableInstantiateContract<CollectableItemContainer>>()),
      _reward(std::make_shared<economy::ItemReward>()) {}

void FloorRewardHandler::Construct(std::shared_ptr<economy::ItemsManager> itemsManager,
                                   std::shared_ptr<frame::AssetsManager> assetsManager) {
  _itemsManager = std::move(itemsManager);
  _assetsManager = std::move(assetsManager);
  if (!_assetsManager) return;
  if (_tradeContainerContract) _assetsManager->EnqueueContract(frame::ContractRef(_tradeContainerContract));
  if (_collectableContainerContract) _assetsManager->EnqueueContract(frame::ContractRef(_collectableContainerContract));
  // ItemModel reads `_itemsManager`, so the manager has to be stored before this call.
  if (auto model = ItemModel()) _assetsManager->EnqueueContract(frame::ContractRef(model));
}

// Follows the reward's item id to its data and on to the model contract, and gives null at the
// first missing link. RewardFloor checks the item by itself first, so that it can log the two
// failures apart.
std::shared_ptr<ModelContract> FloorRewardHandler::ItemModel() const {
  if (!_itemsManager || !_reward) return nullptr;
  auto* data = dynamic_cast<economy::ItemData*>(_itemsManager->GetItemData(_reward->ItemDataId()).Get());
  if (!data) return nullptr;
  auto attribute = data->GetAttribute<fundamentals::StaticsTag, economy::ItemInstanceContractAttribute>();
  return attribute ? attribute->Contract() : nullptr;
}

void FloorRewardHandler::OnEnable() {
  for (const auto& ref : _discoverables)
    if (DiscoverableObject* floor = ref.Get()) {
      floor->OnDiscovered().Subscribe<&FloorRewardHandler::HandleFloorDiscovered>(this);
      // The floors actually subscribed are recorded, so editing `_discoverables` while enabled
      // leaves no subscription behind.
      _subscribed.push_back(ref);
    }
}

void FloorRewardHandler::OnDisable() {
  for (const auto& ref : _subscribed)
    if (DiscoverableObject* floor = ref.Get()) floor->OnDiscovered().Unsubscribe<&FloorRewardHandler::HandleFloorDiscovered>(this);
  _subscribed.clear();
}

// Disabling does not end drops already under way; they are stopped here because the coroutine uses
// this object's fields.
void FloorRewardHandler::OnDestroy() { _routines.StopAll(); }

void FloorRewardHandler::HandleFloorDiscovered(IDiscoverable& discoverable) {
  if (auto* floor = dynamic_cast<DiscoverableObject*>(&discoverable))
    _routines.Start(RewardFloor(Ref<DiscoverableObject>(floor)));
}

engine::Task<void> FloorRewardHandler::RewardFloor(Ref<DiscoverableObject> floor) {
  const float roll = engine::Random::Range(0.0f, 100.0f);
  // With a chance of 0.4 the limit is 40: a roll of 25 goes on, a roll of 70 ends here.
  if (roll > 100.0f * _rewardChance || !_reward) co_return;
  if (!_itemsManager || !_itemsManager->GetItemData(_reward->ItemDataId())) {
    engine::Log::Error("Item not found!");
    co_return;
  }
  std::shared_ptr<ModelContract> model = ItemModel();
  if (!model) {
    engine::Log::Error("Cannot present item instance!");
    co_return;
  }
  if (!floor || !_assetsManager || !_collectableContainerContract) co_return;
  // Both points are read before the loading starts, so the floor is not needed afterwards. Without
  // a land point the pickup lands where it starts.
  const engine::Vector3 start = floor->GetTransform().Position();
  const engine::Vector3 end = _landPoint ? _landPoint->Position() : start;

  Ref<CollectableItemContainer> pickup;
  Ref<economy::ItemInstance> visual;
  try {
    Task<Ref<CollectableItemContainer>> pickupTask =
        _assetsManager->GetAsset<CollectableItemContainer>(frame::ContractRef(_collectableContainerContract));
    pickup = co_await pickupTask;
    // The visual is requested only once the pickup has arrived, so a failed pickup costs no second
    // load.
    if (pickup) {
      Task<Ref<economy::ItemInstance>> visualTask = _assetsManager->GetAsset<economy::ItemInstance>(frame::ContractRef(model));
      visual = co_await visualTask;
    }
  } catch (const std::exception&) {
    // The asset pipeline has logged it.
  }
  // Both or nothing: if either is missing, the one that did load is released and not left in the
  // scene.
  if (!pickup || !visual) {
    ReleaseInstance(visual);
    ReleaseInstance(pickup);
    co_return;
  }
  pickup->GetTransform().SetPosition(start);
  pickup->GetTransform().SetRotation(engine::math::AngleAxis(engine::Random::Range(0.0f, 360.0f), engine::math::Up));
  // A reward of 10 gives 6 to 14. A reward of 1 stays 1, since 0.6 and 1.4 both round to 1.
  const int amount = engine::math::RoundToInt(engine::Random::Range(0.6f, 1.4f) * static_cast<float>(_reward->Amount()));
  pickup->Initialize(*visual, economy::ItemReward(_reward->ItemContainerId(), _reward->ItemDataId(), amount));
  // The drop comes last, when the pickup already has its place, visual and reward.
  pickup->Drop(end);
}

void FloorRewardHandler::Serialize(engine::Archive& archive) {
  AbstractHandler::Serialize(archive);
  archive.Field("_discoverables", _discoverables);
  archive.Field("_tradeContainerContract", _tradeContainerContract);
  archive.Field("_collectableContainerContract", _collectableContainerContract);
  archive.Field("_reward", _reward);
  archive.Field("_rewardChance", _rewardChance);
  archive.Field("_landPoint", _landPoint);
}

}  // namespace gameplay
