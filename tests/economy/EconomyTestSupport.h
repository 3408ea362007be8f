#pragma once
// A run of the item economy for tests: a world over a data folder, the save store,
// the event bus, the items and inventory managers built from their installers, and
// item definitions made in code (bricks: a resource, money: a currency, gems: no
// category). A market run adds the purchases, rewards, upgrades and tokens managers.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "tests/TempFolder.h"
#include "economy/RegisterTypes.h"
#include "economy/containers/ContainerAttributes.h"
#include "economy/containers/ItemsContainers.h"
#include "economy/inventory/InventoryDatabaseConverter.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/inventory/InventoryManagerInstaller.h"
#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemData.h"
#include "economy/items/ItemsManager.h"
#include "economy/purchases/Purchases.h"
#include "economy/rewards/Rewards.h"
#include "economy/tokens/Tokens.h"
#include "economy/upgrades/Upgrades.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/EventsManager.h"
#include "fundamentals/services/EventsManagerInstaller.h"

namespace economy::testing {

namespace fs = std::filesystem;
using fundamentals::CharacteristicsTag;
using fundamentals::DynamicsTag;
using fundamentals::StaticsTag;

// A data folder of its own for one test, removed when it goes.
class DataFolder : public testing_support::TempFolder {
 public:
  explicit DataFolder(const std::string& name) : TempFolder("economy-" + name) {}
};

inline std::unique_ptr<ItemData> MakeDefinition(const std::string& id, fundamentals::AttributePtr category) {
  auto data = std::make_unique<ItemData>();
  data->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
  if (category) data->AddAttribute<StaticsTag, fundamentals::IAttribute>(nullptr, category);
  return data;
}

// A start stack as the editor writes one: an id and an amount.
inline ItemPtr StartStack(const std::string& id, int amount) {
  auto stack = std::make_shared<Item>(amount);
  stack->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
  return stack;
}

// Definitions and configuration assets, shared by the runs of one test.
struct Definitions {
  Definitions() {
    economy::RegisterTypes();
    bricks = MakeDefinition("Bricks", std::make_shared<ResourceTypeAttribute>());
    money = MakeDefinition("Money", std::make_shared<CurrencyTypeAttribute>());
    gems = MakeDefinition("Gems", nullptr);
    config = std::make_unique<ItemsConfig>();
    config->_itemsDatas = {engine::Ref<fundamentals::IData>(bricks.get()), engine::Ref<fundamentals::IData>(money.get()),
                           engine::Ref<fundamentals::IData>(gems.get())};
    saves = std::make_unique<frame::SavesConfig>();
    saves->_savesConverters.push_back(std::make_shared<InventoryDatabaseConverter>());
  }
  std::unique_ptr<ItemData> bricks, money, gems;
  std::unique_ptr<ItemsConfig> config;
  std::unique_ptr<frame::SavesConfig> saves;
};

// Attributes of a container: its id first, then the given ones under StaticsTag.
template <class C>
void Describe(C& container, const std::string& id, std::vector<fundamentals::AttributePtr> statics = {},
              int capacity = -1) {
  container.template AddAttribute<StaticsTag, fundamentals::IdAttribute>(
      nullptr, std::make_shared<fundamentals::IdAttribute>(id));
  for (auto& a : statics) container.template AddAttribute<StaticsTag, fundamentals::IAttribute>(nullptr, a);
  if (capacity >= 0)
    container.template AddAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>(
        nullptr, std::make_shared<fundamentals::CapacityAttribute>(capacity, 0, capacity));
}

class Session {
 public:
  Session(const fs::path& data, Definitions& definitions, std::vector<ItemsContainerSlot> listed = {})
      : Session(data, definitions, std::move(listed), nullptr) {}
  ~Session() {
    if (scope) scope->Dispose();
  }

  // A scene container, injected (and so registered) as a loaded scene's would be.
  MonoItemsContainer& Mono(const std::string& id, std::vector<fundamentals::AttributePtr> statics = {},
                           int capacity = -1) {
    engine::GameObject* object = engine::GameObject::Create(id);
    auto* container = object->AddComponent<MonoItemsContainer>();
    Describe(*container, id, std::move(statics), capacity);
    scope->Inject(*container);
    return *container;
  }

  // The amounts stored for a container, by item id; empty when nothing is stored.
  std::map<std::string, int> Stored(const std::string& id) {
    std::map<std::string, int> out;
    auto value = saves->LoadKeyValue<std::optional<ItemsDictionary>, frame::InventorySavesAlias>(id,
                                                                                                engine::TypeNames::All);
    if (value)
      for (auto& [itemId, stack] : *value) out[itemId] = stack ? stack->Amount() : -1;
    return out;
  }

  engine::World& World() { return world_; }

 protected:
  // `more` installs what a larger run adds, after the economy and before the build.
  Session(const fs::path& data, Definitions& definitions, std::vector<ItemsContainerSlot> listed,
          const std::function<void(engine::di::ContainerBuilder&)>& more)
      : world_(Settings(data)) {
    engine::di::ContainerBuilder builder;
    frame::SaveManagerInstaller saves;
    saves._savesConfig = engine::Ref<frame::SavesConfig>(definitions.saves.get());
    saves.Install(builder);
    fundamentals::EventsManagerInstaller events;
    events.Install(builder);
    ItemsManagerInstaller items;
    items._itemsConfig = engine::Ref<ItemsConfig>(definitions.config.get());
    items.Install(builder);
    InventoryManagerInstaller inventory;
    inventory._itemsContainers = std::move(listed);
    inventory.Install(builder);
    if (more) more(builder);
    scope = builder.Build();
    this->saves = scope->Resolve<frame::SavesManager>();
    this->events = scope->Resolve<fundamentals::EventsManager>();
    this->items = scope->Resolve<ItemsManager>();
    this->inventory = scope->Resolve<InventoryManager>();
  }

 private:
  static engine::WorldSettings Settings(const fs::path& data) {
    engine::WorldSettings settings;
    settings.dataDir = data;
    settings.assetsRoot = GAME_ASSETS_DIR;
    return settings;
  }
  engine::World world_;

 public:
  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<frame::SavesManager> saves;
  std::shared_ptr<fundamentals::EventsManager> events;
  std::shared_ptr<ItemsManager> items;
  std::shared_ptr<InventoryManager> inventory;
};

struct MarketConfigs {
  Definitions definitions;
  UpgradesConfig upgrades;
  TokensConfig tokens;
  MarketConfigs() {
    upgrades._upgradeDatabaseKey = "Upgrades";
    tokens._tokensDatabaseKey = "Tokens";
  }
};

class MarketRun : public Session {
 public:
  MarketRun(const fs::path& data, MarketConfigs& configs)
      : Session(data, configs.definitions, {}, [&configs](engine::di::ContainerBuilder& builder) {
          PurchasesServiceInstaller().Install(builder);
          PurchasesManagerInstaller purchases;
          purchases._priceHandlers = {std::make_shared<ItemPriceHandler>()};
          purchases.Install(builder);
          RewardsServiceInstaller().Install(builder);
          RewardsManagerInstaller rewards;
          rewards._rewardHandlers = {std::make_shared<ItemRewardHandler>(), std::make_shared<ComplexRewardHandler>(),
                                     std::make_shared<UpgradeRewardHandler>()};
          rewards.Install(builder);
          UpgradesManagerInstaller upgrades;
          upgrades._upgradesConfig = engine::Ref<UpgradesConfig>(&configs.upgrades);
          upgrades.Install(builder);
          TokensManagerInstaller tokens;
          tokens._tokensConfig = engine::Ref<TokensConfig>(&configs.tokens);
          tokens.Install(builder);
        }) {
    this->purchases = scope->Resolve<PurchasesManager>();
    this->rewards = scope->Resolve<RewardsManager>();
    this->upgrades = scope->Resolve<UpgradesManager>();
    this->tokens = scope->Resolve<TokensManager>();
  }

  // A registered scene container holding `amount` of `item` (its stored stacks first).
  MonoItemsContainer& Container(const std::string& id, const std::string& item = {}, int amount = 0,
                                int capacity = -1) {
    MonoItemsContainer& container = Mono(id, {}, capacity);
    if (!item.empty() && amount > 0) container.AddItem(item, amount, true);
    return container;
  }

  // The stored upgrades text under the key.
  std::string StoredUpgrades(const std::string& key) { return saves->LoadKeyData<frame::UpgradesSavesAlias>(key); }
  std::map<std::string, int> StoredItems(const std::string& id) { return Stored(id); }

  std::shared_ptr<PurchasesManager> purchases;
  std::shared_ptr<RewardsManager> rewards;
  std::shared_ptr<UpgradesManager> upgrades;
  std::shared_ptr<TokensManager> tokens;
};

}  // namespace economy::testing
