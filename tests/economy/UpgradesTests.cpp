// Upgrade ladders bought with money, their stored value over two runs, the handlers
// that merge the levels into their targets, and stored values that no longer fit.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "engine/core/Log.h"
#include "engine/serialization/DataFiles.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/StringAttribute.h"

using namespace economy;
using namespace economy::testing;
using fundamentals::CapacityAttribute;

namespace {

// Capacity: Cap0 (free, +1), Cap1 (10 money, +2), Cap2 (20 money, +3), started at Cap0.
// Speed: Spd0 (free), Spd1 (free), never started.
struct Upgrades : ::testing::Test {
  MarketConfigs configs;
  DataFolder folder{"upgrades"};
  // Owns the levels, while the configs hold plain references to them. Each level is allocated
  // separately, so growing this vector does not move the level itself.
  std::vector<std::unique_ptr<UpgradeData>> levels;

  Upgrades() {
    Level("Capacity", "Cap0", 0, 1);
    Level("Capacity", "Cap1", 10, 2);
    Level("Capacity", "Cap2", 20, 3);
    Level("Speed", "Spd0", 0, 0);
    Level("Speed", "Spd1", 0, 0);
    configs.upgrades._startingUpgrades = {{"Capacity", "Cap0"}};
  }

  // A price of 0 is no price unless `priced`.
  UpgradeData& Level(const std::string& key, const std::string& id, int price, int capacity, bool priced = false) {
    auto level = std::make_unique<UpgradeData>();
    level->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr,
                                                              std::make_shared<fundamentals::IdAttribute>(id));
    if (price > 0 || priced)
      level->AddAttribute<StaticsTag, PriceAttribute>(
          nullptr, std::make_shared<PriceAttribute>(std::make_shared<ItemPrice>("PlayerMoney", "Money", price)));
    if (capacity > 0)
      level->AddAttribute<CharacteristicsTag, CapacityAttribute>(
          nullptr, std::make_shared<CapacityAttribute>(capacity, 0, capacity));
    // The address is taken before ownership moves into levels. Moving the unique_ptr leaves the
    // object where it is, so the reference stays valid.
    configs.upgrades._upgradeDatas[key].emplace_back(level.get());
    levels.push_back(std::move(level));
    return *levels.back();
  }

  static std::shared_ptr<CapacityAttribute> Capacity(fundamentals::IAttributable& target) {
    return target.GetAttribute<CharacteristicsTag, CapacityAttribute>();
  }

  // A handler on a new object, enabled with its targets and then injected.
  template <class H>
  static H& Handler(MarketRun& run, std::vector<engine::Ref<fundamentals::IAttributable>> targets) {
    engine::GameObject* object = engine::GameObject::Create("Upgrader");
    // Kept inactive while the key and targets are filled in, so the handler is not enabled with
    // empty fields. Activation comes before injection, so the handler has to cope with being
    // enabled before it has its managers.
    object->SetActive(false);
    auto* handler = object->AddComponent<H>();
    handler->_upgradesKey = "Capacity";
    handler->_attributables = std::move(targets);
    object->SetActive(true);
    run.scope->Inject(*handler);
    return *handler;
  }
};

TEST_F(Upgrades, BoughtSavedRestoredAndMergedOneFrameAfterEnabling) {
  {
    MarketRun run(folder, configs);
    run.Container("PlayerMoney", "Money", 100);
    EXPECT_EQ(run.upgrades->CurrentId("Capacity"), "Cap0");
    std::vector<std::string> upgraded;
    run.upgrades->OnUpgraded.Subscribe([&](const std::string& key) { upgraded.push_back(key); });
    EXPECT_TRUE(run.upgrades->CanUpgrade("Capacity"));
    EXPECT_TRUE(run.upgrades->TryUpgrade("Capacity"));
    EXPECT_EQ(upgraded, std::vector<std::string>{"Capacity"});
    // Level 0 was the starting level, so the first purchase is Cap1: 100 less 10 leaves 90.
    EXPECT_EQ(run.StoredItems("PlayerMoney").at("Money"), 90);
    auto stored = engine::FromJson<UpgradesRegister>(run.StoredUpgrades("Upgrades"), engine::TypeNames::All);
    EXPECT_EQ(stored.at("Capacity"), "Cap1");
    EXPECT_NE(run.StoredUpgrades("Upgrades").find("\"$type\""), std::string::npos);
  }
  // A second run on the same folder. The money container is made without a starting amount and so
  // holds the 90 that were saved.
  MarketRun run(folder, configs);
  MonoItemsContainer& money = run.Container("PlayerMoney");
  MonoItemsContainer& backpack = run.Container("PlayerBackpack", {}, 0, 5);
  EXPECT_EQ(run.upgrades->GetUpgradeDataIndex("Capacity"), 1);

  auto& handler = Handler<SimpleUpgradesHandler>(run, {engine::Ref<fundamentals::IAttributable>(&backpack)});
  // The merge waits for the next frame, so the capacity is still the original 5 here.
  EXPECT_EQ(Capacity(backpack)->Value(), 5);  // not within the enabling call
  run.World().Step();
  // 5 plus 1 from Cap0 plus 2 from Cap1 gives 8. The index below then stands at 2, the next level
  // to merge.
  EXPECT_EQ(Capacity(backpack)->Value(), 8);  // levels 0 and 1
  EXPECT_EQ(handler.LastUpgradeIndex(), 2);

  EXPECT_TRUE(run.upgrades->TryUpgrade("Capacity"));
  // A purchase while the handler is enabled merges at once, without a frame: 8 plus 3 is 11.
  // Merging from the first level again would have given 14.
  EXPECT_EQ(Capacity(backpack)->Value(), 11);  // level 2 only
  EXPECT_EQ(money.GetItemAmount("Money"), 70);
  // Nothing follows Cap2, so the attempt fails and the money stays at 90 less 20, which is 70.
  EXPECT_FALSE(run.upgrades->TryUpgrade("Capacity"));  // the last level
  EXPECT_TRUE(run.upgrades->IsLastUpgradeReceived("Capacity"));
  EXPECT_EQ(money.GetItemAmount("Money"), 70);
}

TEST_F(Upgrades, ARefusedPaymentRecordsNothingAndFreeLevelsNeedNoMoney) {
  MarketRun run(folder, configs);
  run.Container("PlayerMoney", "Money", 5);
  int events = 0;
  run.upgrades->OnUpgraded.Subscribe([&](const std::string&) { ++events; });
  // The raw text is kept so that the comparison below also catches a save that rewrites the value
  // after a refusal.
  const std::string before = run.StoredUpgrades("Upgrades");

  EXPECT_FALSE(run.upgrades->CanUpgrade("Capacity"));
  EXPECT_FALSE(run.upgrades->TryUpgrade("Capacity"));
  // An upgrade given as a reward goes through the same payment, so with 5 money the price of 10 is
  // refused here as well.
  UpgradeReward reward("Capacity");
  EXPECT_FALSE(run.rewards->TryReceive(&reward).Result());
  EXPECT_EQ(run.upgrades->CurrentId("Capacity"), "Cap0");
  EXPECT_EQ(events, 0);
  EXPECT_EQ(run.StoredUpgrades("Upgrades"), before);

  // A key never started buys its first level first, for free.
  EXPECT_EQ(run.upgrades->GetUpgradeDataIndex("Speed"), -1);
  EXPECT_TRUE(run.upgrades->CanUpgrade("Speed"));  // as TryUpgrade: free
  // Speed stands at -1, before its first rung, so the reward moves it to index 0, Spd0. The single
  // event counted comes from this upgrade, as the three refusals raised none.
  UpgradeReward speed("Speed");
  EXPECT_TRUE(run.rewards->TryReceive(&speed).Result());
  EXPECT_EQ(run.upgrades->CurrentId("Speed"), "Spd0");
  EXPECT_EQ(events, 1);
}

// What CanUpgrade says is what TryUpgrade does, rung by rung.
TEST_F(Upgrades, CanUpgradeAndTryUpgradeAgreeOnEveryRung) {
  // The rungs are added before the run is built. They differ in kind: no price, a price of 0, one
  // that can be paid and one that is at first too dear.
  Level("Tiers", "Free", 0, 0);
  Level("Tiers", "Zero", 0, 0, true);
  Level("Tiers", "Five", 5, 0);
  Level("Tiers", "Fifty", 50, 0);
  MarketRun run(folder, configs);
  MonoItemsContainer& money = run.Container("PlayerMoney", "Money", 10);
  struct Rung {
    const char* next;
    int topUp;  // money added before asking
    bool buyable;
    int moneyAfter;
  };
  // Money starts at 10 and falls to 5 after Five. Fifty is refused at 5, then bought once 45 more
  // make exactly 50. The last row adds 100 to show that a full purse does not help past the end.
  const Rung rungs[] = {
      {"Free", 0, true, 10},   {"Zero", 0, true, 10},  {"Five", 0, true, 5},
      {"Fifty", 0, false, 5},  {"Fifty", 45, true, 0}, {"none after the last", 100, false, 100},
  };
  for (const Rung& rung : rungs) {
    SCOPED_TRACE(rung.next);
    if (rung.topUp) money.AddItem("Money", rung.topUp, true);
    // Asked before trying, because a successful purchase moves to the next rung and the question
    // would then be about another price.
    const bool can = run.upgrades->CanUpgrade("Tiers");
    const bool bought = run.upgrades->TryUpgrade("Tiers");
    EXPECT_EQ(can, rung.buyable);
    EXPECT_EQ(bought, rung.buyable);
    EXPECT_EQ(money.GetItemAmount("Money"), rung.moneyAfter);
  }
  EXPECT_EQ(run.upgrades->CurrentId("Tiers"), "Fifty");
}

TEST_F(Upgrades, AnUnreadableOrStaleStoredValueFallsBackToTheStartingLevel) {
  // Mixes a level id that the ladder lacks with one that it has. The bad entry falls back and the
  // good one, Spd1, is kept.
  const std::string stale =
      engine::ToJsonText(UpgradesRegister{{"Capacity", "Gone"}, {"Speed", "Spd1"}}, engine::TypeNames::All);
  struct Case {
    const char* what;
    std::string text;
    std::string speed;
  };
  // Large enough to prove that a damaged value is not copied whole into the log.
  const std::string huge(100'000, 'x');
  const Case cases[] = {
      {"not JSON", "{\"Capacity\": ", ""},
      {"not a map of texts", "[1, 2]", ""},
      {"a level id the ladder lost", stale, "Spd1"},
      {"a huge level id", engine::ToJsonText(UpgradesRegister{{"Capacity", huge}}, engine::TypeNames::All), ""},
      {"a huge text cut short", "{\"Capacity\": \"" + huge, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolder data("upgrades-stale");
    { MarketRun(data, configs).saves->SaveKeyData<frame::UpgradesSavesAlias>("Upgrades", c.text); }
    // The damaged text was written by a run that ended with its own statement. Capture starts
    // before the next run is built, because the value is read and reported while that happens.
    engine::LogCapture log;
    MarketRun run(data, configs);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Upgrade"));
    // Applies to each line logged while loading, so an error may quote the start of a bad value
    // but not all 100,000 characters.
    for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 400u);
    EXPECT_EQ(run.upgrades->CurrentId("Capacity"), "Cap0");
    EXPECT_EQ(run.upgrades->CurrentId("Speed"), c.speed);
    // The damaged value was replaced by what is used now.
    UpgradesRegister repaired{{"Capacity", "Cap0"}};
    // Speed appears in the repaired register only where its stored level could be kept. With
    // unreadable text it goes back to not started.
    if (!c.speed.empty()) repaired = {{"Speed", c.speed}, {"Capacity", "Cap0"}};
    EXPECT_EQ(engine::FromJson<UpgradesRegister>(run.StoredUpgrades("Upgrades"), engine::TypeNames::All), repaired);
    // Shows that the ladder works after the repair: 10 money buys Cap1 from the restored Cap0.
    run.Container("PlayerMoney", "Money", 10);
    EXPECT_TRUE(run.upgrades->TryUpgrade("Capacity"));
    EXPECT_EQ(run.upgrades->CurrentId("Capacity"), "Cap1");
  }
}

TEST_F(Upgrades, ARestoringHandlerPutsValuesBackAndReappliesWhenEnabledAgain) {
  // Declared ahead of the run so that it outlives the handler that refers to it.
  fundamentals::AttributableScriptableObject asset;
  asset.AddAttribute<CharacteristicsTag, CapacityAttribute>(nullptr, std::make_shared<CapacityAttribute>(5, 0, 5));
  MarketRun run(folder, configs);
  run.Container("PlayerMoney", "Money", 10);
  ASSERT_TRUE(run.upgrades->TryUpgrade("Capacity"));

  auto& handler = Handler<ScriptableObjectUpgradeHandler>(run, {engine::Ref<fundamentals::IAttributable>(&asset)});
  run.World().Step();
  // 5 plus 1 from Cap0 plus 2 from Cap1, merged in the frame after enabling.
  EXPECT_EQ(Capacity(asset)->Value(), 8);

  // Disabling takes effect within the call and restores the maximum along with the value, as the
  // merge raises both.
  handler.SetEnabled(false);
  EXPECT_EQ(Capacity(asset)->Value(), 5);
  EXPECT_EQ(Capacity(asset)->MaxValue(), 5);

  handler.SetEnabled(true);
  run.World().Step();
  // The merge starts again from the restored 5 and covers both levels. Merging on top of values
  // that had not been put back would give 11, and resuming after the last merged level would leave
  // 5.
  EXPECT_EQ(Capacity(asset)->Value(), 8);  // the upgrades are not lost by a disable
  // A second disable has to find the same originals, so enabling again must not have recorded the
  // merged 8 as the value to restore.
  handler.SetEnabled(false);
  EXPECT_EQ(Capacity(asset)->Value(), 5);
}

}  // namespace
