#pragma once
// Rewards: records of what the player receives, the handlers that grant them by record
// class (with the purchases service's dispatch), the service and the manager.
//
// Promises:
// - No handler for the record's class (token rewards have none): GetRewardStatus null,
//   TryReceive a completed false, nothing changes.
// - Item rewards ignore the container's restrictions; a negative amount is refused.
// - A complex reward grants its item rewards in order and stops with false at the first
//   entry it cannot grant; the entries before it stay granted.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "economy/inventory/InventoryManager.h"
#include "economy/purchases/Purchases.h"
#include "economy/upgrades/Upgrades.h"
#include "engine/di/Installer.h"
#include "fundamentals/attributes/IAttribute.h"

namespace economy {

class IReward : public virtual engine::Trackable {};
class IRewardStatus : public virtual engine::Trackable {};

class IRewardHandler : public engine::di::IInitializable {
 public:
  virtual const std::type_info& RewardType() const = 0;
  // Whether the record's class derives properly from RewardType.
  virtual bool HandlesDerived(const IReward& reward) const = 0;
  virtual std::shared_ptr<IRewardStatus> GetRewardStatus(const IReward* reward) = 0;
  virtual AsyncResult TryReceive(const IReward* reward) = 0;
};

class IRewardsService : public virtual engine::Trackable {
 public:
  virtual std::shared_ptr<IRewardStatus> GetRewardStatus(const IReward* reward) = 0;
  virtual AsyncResult TryReceive(const IReward* reward) = 0;
};

class ItemReward : public ItemAmountRecord<IReward> {
 public:
  using ItemAmountRecord::ItemAmountRecord;
};

class ComplexReward : public IReward {
 public:
  ComplexReward() = default;
  explicit ComplexReward(std::vector<std::shared_ptr<IReward>> rewards) : _rewards(std::move(rewards)) {}

  const std::vector<std::shared_ptr<IReward>>& Rewards() const { return _rewards; }

  void Serialize(engine::Archive& archive) override;

 protected:
  std::vector<std::shared_ptr<IReward>> _rewards;
};

class UpgradeReward : public IReward {
 public:
  UpgradeReward() = default;
  explicit UpgradeReward(std::string upgradesKey) : _upgradesKey(std::move(upgradesKey)) {}

  const std::string& UpgradesKey() const { return _upgradesKey; }

  void Serialize(engine::Archive& archive) override;

 protected:
  std::string _upgradesKey;
};

class TokenReward : public IReward {
 public:
  const std::string& TokenId() const { return _tokenId; }

  void Serialize(engine::Archive& archive) override;

 protected:
  std::string _tokenId;
};

class ItemRewardStatus : public IRewardStatus {};
class UpgradeRewardStatus : public IRewardStatus {};

template <class T>
class RewardHandler : public IRewardHandler {
 public:
  const std::type_info& RewardType() const override { return typeid(T); }
  bool HandlesDerived(const IReward& reward) const override { return IsProperlyDerived<T>(reward); }
  void Initialize() override {}
};

// A handler that grants items: it reports an ItemRewardStatus.
template <class T>
class InventoryRewardHandler : public RewardHandler<T> {
 public:
  void Construct(std::shared_ptr<InventoryManager> inventory) { _inventory = std::move(inventory); }
  std::shared_ptr<IRewardStatus> GetRewardStatus(const IReward*) override { return std::make_shared<ItemRewardStatus>(); }

 protected:
  std::shared_ptr<InventoryManager> _inventory;
};

class ItemRewardHandler : public InventoryRewardHandler<ItemReward> {
 public:
  AsyncResult TryReceive(const IReward* reward) override;
};

class ComplexRewardHandler : public InventoryRewardHandler<ComplexReward> {
 public:
  AsyncResult TryReceive(const IReward* reward) override;
};

class UpgradeRewardHandler : public RewardHandler<UpgradeReward> {
 public:
  void Construct(std::shared_ptr<UpgradesManager> upgradesManager) { _upgradesManager = std::move(upgradesManager); }
  std::shared_ptr<IRewardStatus> GetRewardStatus(const IReward*) override {
    return std::make_shared<UpgradeRewardStatus>();
  }
  AsyncResult TryReceive(const IReward* reward) override;

 private:
  std::shared_ptr<UpgradesManager> _upgradesManager;
};

// Token rewards have no handler; the class exists for editor data only.
class TokenRewardHandler : public virtual engine::Trackable {};

// Equal only to itself; copies are plain RewardAttributes sharing the record.
class RewardAttribute : public fundamentals::IAttribute {
 public:
  RewardAttribute() = default;
  explicit RewardAttribute(std::shared_ptr<IReward> value) : _value(std::move(value)) {}

  engine::Event<const std::shared_ptr<IReward>&> OnValueChanged;

  std::string Name() const { return "Reward"; }
  const std::shared_ptr<IReward>& Value() const { return _value; }
  void SetValue(std::shared_ptr<IReward> reward);

  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute* other) override { SetInstance(other); }
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  std::shared_ptr<IReward> _value;
};

class RewardsService : public HandlerService<IRewardsService, IRewardHandler, IReward> {
 public:
  // Adds each handler, then runs its Initialize; a second handler of one class throws.
  explicit RewardsService(const std::vector<std::shared_ptr<IRewardHandler>>& handlers)
      : HandlerService(handlers, &IRewardHandler::RewardType) {}
  static std::shared_ptr<RewardsService> Create(std::vector<std::shared_ptr<IRewardHandler>> handlers);

  std::shared_ptr<IRewardStatus> GetRewardStatus(const IReward* reward) override {
    return _handlers.Dispatch(reward, &IRewardHandler::GetRewardStatus);
  }
  AsyncResult TryReceive(const IReward* reward) override {
    return _handlers.Dispatch(reward, &IRewardHandler::TryReceive);
  }
};

class RewardsManager : public ServiceManager<IRewardsService> {
 public:
  void Construct(std::shared_ptr<IRewardsService> rewardsService) { _service = std::move(rewardsService); }

  std::shared_ptr<IRewardStatus> GetRewardStatus(const IReward* reward) {
    return Ask(&IRewardsService::GetRewardStatus, reward);
  }
  AsyncResult TryReceive(const IReward* reward) { return Ask(&IRewardsService::TryReceive, reward); }
};

// RewardsService, one instance, as IRewardsService and as itself.
class RewardsServiceInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override { InstallService<RewardsService, IRewardsService>(builder); }
};

// Each handler of the list, in order, as an IRewardHandler (one per scope) that is
// injected when first resolved; then the RewardsManager entry point.
class RewardsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override {
    InstallHandlers<IRewardHandler, RewardsManager>(builder, _rewardHandlers);
  }
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<IRewardHandler>> _rewardHandlers;
};

}  // namespace economy
