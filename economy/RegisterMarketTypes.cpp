/*
 * Binds the classes for prices, rewards, upgrades and tokens to their full type names. Each Add
 * call passes a short name to the shared helper, which puts the economy prefix and suffix around
 * it and hands the result to the engine. RegisterTypes in the same namespace makes this its last
 * step, so callers of that function get these classes too.
 */
#include "economy/RegisterMarketTypes.h"

#include <string>

#include "economy/purchases/Purchases.h"
#include "economy/rewards/Rewards.h"
#include "economy/tokens/Tokens.h"
#include "economy/upgrades/Upgrades.h"
#include "economy/RegisterClass.h"
#include "engine/di/RegisterClass.h"

namespace economy {
void RegisterMarketTypes() {
  // The literal, not the C++ name, decides what is registered: this one becomes
  // "Implementations.Economy.IPrice, Economy". Renaming a class in code therefore leaves its
  // registered name alone as long as the string stays the same.
  Add<IPrice>("IPrice");
  Add<IPriceStatus>("IPriceStatus");
  Add<IPriceHandler>("IPriceHandler");
  Add<ItemPrice>("ItemPrice");
  Add<ItemPriceStatus>("ItemPriceStatus");
  Add<PriceAttribute>("PriceAttribute");
  Add<ItemPriceHandler>("ItemPriceHandler");
  Add<PurchasesServiceInstaller>("PurchasesServiceInstaller");
  Add<PurchasesManagerInstaller>("PurchasesManagerInstaller");

  Add<IReward>("IReward");
  Add<IRewardStatus>("IRewardStatus");
  Add<IRewardHandler>("IRewardHandler");
  Add<ItemReward>("ItemReward");
  Add<ComplexReward>("ComplexReward");
  Add<UpgradeReward>("UpgradeReward");
  Add<TokenReward>("TokenReward");
  Add<ItemRewardStatus>("ItemRewardStatus");
  Add<UpgradeRewardStatus>("UpgradeRewardStatus");
  Add<ItemRewardHandler>("ItemRewardHandler");
  Add<ComplexRewardHandler>("ComplexRewardHandler");
  Add<UpgradeRewardHandler>("UpgradeRewardHandler");
  Add<TokenRewardHandler>("TokenRewardHandler");
  Add<RewardAttribute>("RewardAttribute");
  Add<RewardsServiceInstaller>("RewardsServiceInstaller");
  Add<RewardsManagerInstaller>("RewardsManagerInstaller");

  Add<UpgradeData>("UpgradeData");
  Add<UpgradesConfig>("UpgradesConfig");
  Add<SimpleUpgradesHandler>("SimpleUpgradesHandler");
  Add<ScriptableObjectUpgradeHandler>("ScriptableObjectUpgradeHandler");
  Add<UpgradesTable>("UpgradesTable");
  Add<UpgradesManagerInstaller>("UpgradesManagerInstaller");

  Add<Token>("Token");
  Add<TokensConfig>("TokensConfig");
  Add<TokensManagerInstaller>("TokensManagerInstaller");
}

}  // namespace economy
