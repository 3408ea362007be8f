/*
 * Grants rewards: each handler casts the record to the class it serves, does the work at once and
 * returns an already completed result. Item rewards and the entries of a complex reward share one
 * helper that adds to an inventory container, while an upgrade reward goes to the upgrades
 * manager. A record of another class or an absent manager gives false.
 */
#include "economy/rewards/Rewards.h"

namespace economy {

void ComplexReward::Serialize(engine::Archive& archive) {
  IReward::Serialize(archive);
  archive.Field("_rewards", _rewards);
}

void UpgradeReward::Serialize(engine::Archive& archive) {
  IReward::Serialize(archive);
  archive.Field("_upgradesKey", _upgradesKey);
}

void TokenReward::Serialize(engine::Archive& archive) {
  IReward::Serialize(archive);
  archive.Field("_tokenId", _tokenId);
}

namespace {

// Adds an item reward's items, restrictions ignored; false when it cannot be granted.
bool Grant(InventoryManager* inventory, const ItemReward* reward) {
  // A negative reward would take items away.
  if (!inventory || !reward || reward->Amount() < 0) return false;
  engine::Ref<IItemsContainer> container = inventory->GetItemContainer(reward->ItemContainerId());
  if (!container) return false;
  container->AddItem(reward->ItemDataId(), reward->Amount(), true);
  return true;
}

}  // namespace

AsyncResult ItemRewardHandler::TryReceive(const IReward* reward) {
  // A record of another class casts to null, which the helper refuses.
  return CompletedResult(Grant(_inventory.get(), dynamic_cast<const ItemReward*>(reward)));
}

AsyncResult ComplexRewardHandler::TryReceive(const IReward* reward) {
  auto* complex = dynamic_cast<const ComplexReward*>(reward);
  if (!complex) return CompletedResult(false);
  // Entries are granted in order and the first failure stops the walk without taking back earlier
  // ones: if the second of three fails, the first stays granted and the third is not tried. An
  // entry that is itself a complex reward fails the cast. An empty list counts as received.
  for (const auto& entry : complex->Rewards())
    if (!Grant(_inventory.get(), dynamic_cast<const ItemReward*>(entry.get()))) return CompletedResult(false);
  return CompletedResult(true);
}

AsyncResult UpgradeRewardHandler::TryReceive(const IReward* reward) {
  auto* upgrade = dynamic_cast<const UpgradeReward*>(reward);
  if (!upgrade || !_upgradesManager) return CompletedResult(false);
  return CompletedResult(_upgradesManager->TryUpgrade(upgrade->UpgradesKey()));
}

void RewardAttribute::SetValue(std::shared_ptr<IReward> reward) {
  // Compares pointers, so handing over the record already held, as when an attribute is set from
  // itself, raises nothing.
  if (reward == _value) return;
  _value = std::move(reward);
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void RewardAttribute::SetInstance(const fundamentals::IAttribute* other) {
  if (auto* source = dynamic_cast<const RewardAttribute*>(other)) SetValue(source->_value);
}

std::shared_ptr<fundamentals::IAttribute> RewardAttribute::CopyInstance() const {
  auto copy = std::make_shared<RewardAttribute>();
  // A source without a reward leaves the copy's null unchanged, and no event is raised.
  copy->SetInstance(this);
  return copy;
}

void RewardAttribute::Serialize(engine::Archive& archive) {
  fundamentals::IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

std::shared_ptr<RewardsService> RewardsService::Create(std::vector<std::shared_ptr<IRewardHandler>> handlers) {
  return std::make_shared<RewardsService>(handlers);
}

void RewardsManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_rewardHandlers", _rewardHandlers);
}

}  // namespace economy
