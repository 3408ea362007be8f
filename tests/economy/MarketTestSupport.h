/*
 * Builds one dependency container per run from the installers, resolves the managers out of it and
 * offers helpers that create item containers and read back stored values. Configurations are
 * handed to the installers as references into a MarketConfigs, so that object has to outlive the
 * run. What a run saves goes under its data folder, and a second run on the same folder starts
 * from what the first one left. Scene containers are injected from the same scope, which lets
 * prices and rewards find them by id.
 */
#pragma once
// A run of the market for tests: the economy of EconomyTestSupport.h plus the purchases,
// rewards, upgrades and tokens managers, each built from its installer.
#include <memory>
#include <string>

#include "EconomyTestSupport.h"
#include "economy/purchases/Purchases.h"
#include "economy/rewards/Rewards.h"
#include "economy/tokens/Tokens.h"
#include "economy/upgrades/Upgrades.h"

namespace economy::testing {

// Holds the configurations by value because a run points into them. A test changes them before it
// builds a run, as when it adds ladder levels or default tokens.
struct MarketConfigs {
  Definitions definitions;
  UpgradesConfig upgrades;
  TokensConfig tokens;
  MarketConfigs() {
    upgrades._upgradeDatabaseKey = "Upgrades";
    tokens._tokensDatabaseKey = "Tokens";
  }
};

class MarketRun {
 public:
  MarketRun(const fs::path& data, MarketConfigs& configs) : world_(Settings(data)) {
    engine::di::ContainerBuilder builder;
    frame::SaveManagerInstaller saves;
    // Refs like this one wrap plain addresses inside configs and keep nothing alive themselves.
    saves._savesConfig = engine::Ref<frame::SavesConfig>(configs.definitions.saves.get());
    saves.Install(builder);
    fundamentals::EventsManagerInstaller events;
    events.Install(builder);
    ItemsManagerInstaller items;
    items._itemsConfig = engine::Ref<ItemsConfig>(configs.definitions.config.get());
    items.Install(builder);
    InventoryManagerInstaller inventory;
    inventory.Install(builder);
    PurchasesServiceInstaller().Install(builder);
    PurchasesManagerInstaller purchases;
    purchases._priceHandlers = {std::make_shared<ItemPriceHandler>()};
    purchases.Install(builder);
    RewardsServiceInstaller().Install(builder);
    RewardsManagerInstaller rewards;
    // There is no handler for TokenReward here, and a test relies on such a reward being refused.
    rewards._rewardHandlers = {std::make_shared<ItemRewardHandler>(), std::make_shared<ComplexRewardHandler>(),
                               std::make_shared<UpgradeRewardHandler>()};
    rewards.Install(builder);
    UpgradesManagerInstaller upgrades;
    upgrades._upgradesConfig = engine::Ref<UpgradesConfig>(&configs.upgrades);
    upgrades.Install(builder);
    TokensManagerInstaller tokens;
    tokens._tokensConfig = engine::Ref<TokensConfig>(&configs.tokens);
    tokens.Install(builder);
    scope = builder.Build();
    // The installer locals above hide the members of the same names, so this-> is what makes these
    // assignments reach the members.
    this->saves = scope->Resolve<frame::SavesManager>();
    this->inventory = scope->Resolve<InventoryManager>();
    this->purchases = scope->Resolve<PurchasesManager>();
    this->rewards = scope->Resolve<RewardsManager>();
    this->upgrades = scope->Resolve<UpgradesManager>();
    this->tokens = scope->Resolve<TokensManager>();
  }
  ~MarketRun() {
    if (scope) scope->Dispose();
  }

  // A registered scene container holding `amount` of `item` (its stored stacks first).
  MonoItemsContainer& Container(const std::string& id, const std::string& item = {}, int amount = 0,
                                int capacity = -1) {
    engine::GameObject* object = engine::GameObject::Create(id);
    auto* container = object->AddComponent<MonoItemsContainer>();
    Describe(*container, id, {}, capacity);
    scope->Inject(*container);
    // With no item or an amount of 0 the container keeps what was stored for its id, which is how
    // a second run reads restored stock.
    if (!item.empty() && amount > 0) container->AddItem(item, amount, true);
    return *container;
  }

  // The stored upgrades text under the key.
  std::string StoredUpgrades(const std::string& key) { return saves->LoadKeyData<frame::UpgradesSavesAlias>(key); }
  // The stored amounts of a container, by item id.
  std::map<std::string, int> StoredItems(const std::string& id) {
    std::map<std::string, int> out;
    auto value = saves->LoadKeyValue<std::optional<ItemsDictionary>, frame::InventorySavesAlias>(id,
                                                                                                engine::TypeNames::All);
    // An id with nothing stored gives an empty map, and a null stack shows as -1 to set it apart
    // from a stack of 0.
    if (value)
      for (auto& [itemId, stack] : *value) out[itemId] = stack ? stack->Amount() : -1;
    return out;
  }

  engine::World& World() { return world_; }

 private:
  static engine::WorldSettings Settings(const fs::path& data) {
    engine::WorldSettings settings;
    settings.dataDir = data;
    settings.assetsRoot = GAME_ASSETS_DIR;
    return settings;
  }
  // Declared ahead of the scope and managers, so it is constructed before them and destroyed after
  // them.
  engine::World world_;

 public:
  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<frame::SavesManager> saves;
  std::shared_ptr<InventoryManager> inventory;
  std::shared_ptr<PurchasesManager> purchases;
  std::shared_ptr<RewardsManager> rewards;
  std::shared_ptr<UpgradesManager> upgrades;
  std::shared_ptr<TokensManager> tokens;
};

}  // namespace economy::testing
