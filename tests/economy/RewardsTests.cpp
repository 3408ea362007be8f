// Rewards granted by record class: item rewards past restrictions, complex rewards up
// to their first failure, token rewards without a handler, and the reward attribute.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "engine/core/Log.h"

using namespace economy;
using namespace economy::testing;

namespace {

// The level's start-reward attribute derives from RewardAttribute like this.
class StartRewardAttribute : public RewardAttribute {
 public:
  using RewardAttribute::RewardAttribute;
};

struct Rewards : ::testing::Test {
  MarketConfigs configs;
  DataFolder folder{"rewards"};
};

// The backpack starts full, 5 of 5. A reward of 3 brings it to 8, past the capacity, and both the
// event and the save show it.
TEST_F(Rewards, AnItemRewardIgnoresCapacityButANegativeOneIsRefused) {
  MarketRun run(folder, configs);
  MonoItemsContainer& backpack = run.Container("PlayerBackpack", "Bricks", 5, 5);
  int added = 0;
  backpack.OnItemAdded().Subscribe([&](const std::string&, int amount) { added += amount; });

  ItemReward reward("PlayerBackpack", "Bricks", 3);
  EXPECT_TRUE(run.rewards->TryReceive(&reward).Result());
  EXPECT_EQ(backpack.GetItemAmount("Bricks"), 8);
  EXPECT_EQ(added, 3);
  EXPECT_EQ(run.StoredItems("PlayerBackpack").at("Bricks"), 8);
  EXPECT_NE(dynamic_cast<ItemRewardStatus*>(run.rewards->GetRewardStatus(&reward).get()), nullptr);

  // Adding -8 to the 8 held would empty the stack, so an unchanged 8 shows that the reward was
  // refused and not applied.
  ItemReward negative("PlayerBackpack", "Bricks", -8);
  EXPECT_FALSE(run.rewards->TryReceive(&negative).Result());
  EXPECT_EQ(backpack.GetItemAmount("Bricks"), 8);
}

TEST_F(Rewards, AComplexRewardStopsAtItsFirstFailureWithoutUndo) {
  MarketRun run(folder, configs);
  MonoItemsContainer& money = run.Container("PlayerMoney");
  engine::LogCapture log;
  struct Case {
    const char* what;
    std::shared_ptr<IReward> failing;
  };
  // Each failing entry has a different cause. The upgrade fails because the default configs define
  // no ladder for its key.
  const Case cases[] = {
      {"unregistered container", std::make_shared<ItemReward>("Nowhere", "Money", 1)},
      {"an upgrade entry", std::make_shared<UpgradeReward>("Capacity")},
      {"a negative entry", std::make_shared<ItemReward>("PlayerMoney", "Money", -1)},
      {"a missing entry", nullptr},
  };
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The failing entry stands between two good ones: the 2 before it stay granted and the 100
    // after it are not reached.
    ComplexReward reward({std::make_shared<ItemReward>("PlayerMoney", "Money", 2), c.failing,
                          std::make_shared<ItemReward>("PlayerMoney", "Money", 100)});
    EXPECT_FALSE(run.rewards->TryReceive(&reward).Result());
    // The container is shared by the four cases, so the kept part adds up: 2, 4, 6, then 8.
    expected += 2;
    EXPECT_EQ(money.GetItemAmount("Money"), expected);
  }
  // No entry can fail, so an empty complex reward counts as received.
  ComplexReward empty;
  EXPECT_TRUE(run.rewards->TryReceive(&empty).Result());
}

TEST_F(Rewards, TokenRewardsAndUnknownClassesHaveNoHandler) {
  MarketRun run(folder, configs);
  // Dispatch goes by the class of the record, so a class without a handler, the bare base and null
  // are all refused without a throw.
  TokenReward token;
  EXPECT_FALSE(run.rewards->TryReceive(&token).Result());
  EXPECT_EQ(run.rewards->GetRewardStatus(&token), nullptr);
  IReward bare;
  EXPECT_FALSE(run.rewards->TryReceive(&bare).Result());
  EXPECT_FALSE(run.rewards->TryReceive(nullptr).Result());
}

TEST(RewardAttributes, CopiesArePlainAndShareTheRecord) {
  auto record = std::make_shared<ItemReward>("PlayerMoney", "Money", 5);
  StartRewardAttribute start(record);
  auto copy = start.CopyInstance();
  // The copy drops the derived class and becomes a plain RewardAttribute, while the record stays
  // the same object.
  EXPECT_EQ(typeid(*copy), typeid(RewardAttribute));
  EXPECT_EQ(static_cast<RewardAttribute&>(*copy).Value(), record);

  int changes = 0;
  start.OnChanged.Subscribe([&](fundamentals::IAttribute&) { ++changes; });
  // Setting the record already held is silent. A different record raises the event once, even
  // though its contents are only defaults.
  start.SetValue(record);
  EXPECT_EQ(changes, 0);
  start.SetValue(std::make_shared<ItemReward>());
  EXPECT_EQ(changes, 1);
}

}  // namespace
