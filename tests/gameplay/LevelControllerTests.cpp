// The level controller: floor rewards scaled by the level, start rewards once per
// level, the level-started report after loading, the progress over the hotels' floors,
// the next-level area, and the vehicles it sends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/Log.h"
#include "gameplay/levels/NextLevel.h"
#include "gameplay/vehicles/Vehicle.h"
#include "gameplay/visitors/VisitorUnit.h"

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;

namespace {

// Null means either that the floor has no reward attribute or that its reward is of another type.
// The pointer is borrowed from the attribute and must not be used after the reward is replaced.
economy::ItemReward* RewardOf(DiscoverableObject& floor) {
  auto attribute = floor.GetAttribute<ParametersTag, economy::RewardAttribute>();
  return attribute ? dynamic_cast<economy::ItemReward*>(attribute->Value().get()) : nullptr;
}

// At level L a floor reward of A pays round(max(1.5 (L - 1), 1) x A), halves to even.
TEST(LevelControllerRewards, FloorRewardsAreReplacedByScaledOnesAndOtherRewardsAreLeftAlone) {
  // At level 1 the factor 1.5 x 0 is raised to 1, so 10 stays 10. The small amounts test the
  // rounding: at level 2, 3 gives 4.5 and so 4, while 5 gives 7.5 and so 8; at level 4, 1 gives
  // 4.5 and so 4.
  struct Case {
    int level, amount, expected;
  } cases[] = {{1, 10, 10}, {2, 10, 15}, {3, 10, 30}, {4, 10, 45}, {2, 3, 4}, {2, 5, 8}, {4, 1, 4}};
  for (const Case& c : cases) {
    HotelWorld world("rewards");
    world.Settle();
    // A new world starts at level 1, so level - 1 increases reach the case's level. This comes
    // before the controller is made, which scales by the level it finds.
    for (int n = 1; n < c.level; ++n) ASSERT_TRUE(world.levels->IncreaseLevel());
    Hotel& hotel = world.MakeHotel(3);
    // MakeHotel gave this floor a reward of 10 Bricks; the case's own amount takes over before the
    // controller sees it.
    HotelWorld::Floor(hotel, 0).AddAttribute<ParametersTag, economy::RewardAttribute>(nullptr, Pays("Wallet", "Bricks", c.amount));
    // Holding the old reward keeps it alive, so the new one cannot land at the same address and
    // the pointer comparison below means something.
    const std::shared_ptr<economy::IReward> before =
        HotelWorld::Floor(hotel, 0).GetAttribute<ParametersTag, economy::RewardAttribute>()->Value();
    // The other two floors are the exceptions: one has a reward that is not an ItemReward, the
    // other has none.
    auto complex = std::make_shared<economy::ComplexReward>();
    HotelWorld::Floor(hotel, 1).GetAttribute<ParametersTag, economy::RewardAttribute>()->SetValue(complex);
    HotelWorld::Floor(hotel, 2).RemoveAttribute<ParametersTag, economy::RewardAttribute>();

    // The hotels are assigned in the callback because scaling is done by the time Controller
    // returns.
    world.Controller([&](LevelController& controller) { controller._hotels = {Ref<Hotel>(&hotel)}; });
    economy::ItemReward* scaled = RewardOf(HotelWorld::Floor(hotel, 0));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->Amount(), c.expected) << "level " << c.level << ", amount " << c.amount;
    EXPECT_EQ(scaled->ItemDataId(), "Bricks");
    EXPECT_EQ(scaled->ItemContainerId(), "Wallet");
    // A new record: a visitor holding the old one keeps its amount.
    EXPECT_NE(static_cast<economy::IReward*>(scaled), before.get());
    // The same pointer must come back, not just an equal reward.
    EXPECT_EQ((HotelWorld::Floor(hotel, 1).GetAttribute<ParametersTag, economy::RewardAttribute>()->Value()), complex);
    EXPECT_FALSE((HotelWorld::Floor(hotel, 2).ContainAttribute<ParametersTag, economy::RewardAttribute>()));
  }
}

TEST(LevelControllerRewards, StartRewardsAreGrantedOncePerLevelAndFlaggedEvenWhenOneIsSkipped) {
  HotelWorld world("start");
  // Index 0 holds level 1, which already grants 10 Wood. The rewards are appended to its static
  // attributes before the controller is made, because that is when they are granted.
  auto& statics = world.levelData[0]->Attributes()[world.levelData[0]->GetTag<StaticsTag>()];
  statics.push_back(std::make_shared<StartRewardAttribute>(std::make_shared<economy::ItemReward>("Nowhere", "Wood", 3)));
  statics.push_back(std::make_shared<StartRewardAttribute>(std::make_shared<economy::UpgradeReward>("Speed")));
  // Placed last on purpose: the Bricks arrive only if the reward for a container that does not
  // exist has not stopped the ones after it.
  statics.push_back(std::make_shared<StartRewardAttribute>(std::make_shared<economy::ItemReward>("Wallet", "Bricks", 2)));
  economy::MonoItemsContainer& wallet = world.level->Container("Wallet");
  engine::LogCapture log;
  LevelController& first = world.Controller();
  // Only the level's own 10 Wood arrives; the 3 meant for "Nowhere" are not sent to the wallet
  // instead.
  EXPECT_EQ(wallet.GetItemAmount("Wood"), 10);
  EXPECT_EQ(wallet.GetItemAmount("Bricks"), 2);
  EXPECT_TRUE(log.Contains("Requested item container doesn't exist!"));
  // The flag covers the level as a whole, so the skipped reward is not tried again on a later
  // load.
  EXPECT_EQ(world.level->saves->LoadKeyData<frame::GameplaySavesAlias>("StartRewardReceived"), "true");

  // The level loaded again: nothing more.
  engine::Object::Destroy(&first.GetGameObject());
  // Lets the first controller's destruction go through before a second one is made over the same
  // save and wallet.
  world.Step();
  world.Controller();
  EXPECT_EQ(wallet.GetItemAmount("Wood"), 10);
  EXPECT_EQ(wallet.GetItemAmount("Bricks"), 2);
}

TEST(LevelControllerStart, TheLevelStartIsReportedOnceLoadingHasEnded) {
  HotelWorld world("started");
  // Capturing begins before the controller exists, so a report sent too early would show up in the
  // loop below.
  engine::AnalyticsCapture analytics;
  // This test leaves out Settle on purpose: the controller has to be made while loading is still
  // running.
  ASSERT_TRUE(world.level->loading->IsLoading());
  int initialized = 0;
  LevelController& controller =
      world.Controller([&](LevelController& c) { c.OnInitialized.Subscribe([&] { ++initialized; }); });
  // Each pass checks first and steps afterwards, so the frame in which loading ends is not itself
  // checked. The single step after the loop gives the controller its chance to report.
  while (world.level->loading->IsLoading()) {
    EXPECT_TRUE(analytics.Calls().empty());
    EXPECT_FALSE(controller.Initialized());
    world.Step();
  }
  world.Step();
  EXPECT_EQ(analytics.Calls(), std::vector<std::string>{"started 1"});
  EXPECT_TRUE(controller.Initialized());
  EXPECT_EQ(initialized, 1);
  // Thirty more frames show that the initialization is not announced again.
  world.Step(30);
  EXPECT_EQ(initialized, 1);
}

// ---------------------------------------------------------------- progress

struct Counts {
  // Running totals from the moment of subscribing; disabling the controller does not reset them.
  int progressed = 0, finished = 0;
};

TEST(LevelControllerProgress, BuiltFloorsAreCountedAtEnablingAndAsTheyAreBuilt) {
  // The start values are what enabling alone must raise: one progress event for each restored
  // floor, and a finish only when all are built. A level without floors stays at progress 0 and is
  // never finished.
  struct Case {
    const char* what;
    int floors;
    std::vector<std::string> restored;
    int progressedAtStart, finishedAtStart;
  } cases[] = {
      {"no floors", 0, {}, 0, 0},
      {"all restored", 3, {"hotel-0", "hotel-1", "hotel-2"}, 3, 1},
      {"one restored", 3, {"hotel-1"}, 1, 0},
  };
  for (const Case& c : cases) {
    HotelWorld world("progress");
    world.Restore(c.restored);
    Hotel& hotel = world.MakeHotel(c.floors);
    Counts counts;
    // The handlers are attached in the callback because restored floors are reported during
    // enabling, before Controller returns.
    LevelController& controller = world.Controller([&](LevelController& lc) {
      lc._hotels = {Ref<Hotel>(&hotel)};
      lc.OnProgressed.Subscribe([&] { ++counts.progressed; });
      lc.OnLevelFinished.Subscribe([&] { ++counts.finished; });
    });
    EXPECT_EQ(counts.progressed, c.progressedAtStart) << c.what;
    EXPECT_EQ(counts.finished, c.finishedAtStart) << c.what;
    // Restored floors are discovered again along with the others and must not count twice: with
    // one of three restored, the total goes from 1 to 3, not 4.
    for (int i = 0; i < c.floors; ++i) HotelWorld::Floor(hotel, i).Discover();
    EXPECT_EQ(counts.progressed, c.floors) << c.what;
    EXPECT_EQ(counts.finished, c.floors > 0 ? 1 : 0) << c.what;
    EXPECT_FLOAT_EQ(controller.Progress(), c.floors > 0 ? 1.0f : 0.0f) << c.what;
    EXPECT_EQ(controller.LevelFinished(), c.floors > 0) << c.what;
  }
}

TEST(LevelControllerProgress, ReenablingCountsAfreshAndAFloorBuiltWhileDisabledIsCountedOnce) {
  HotelWorld world("reenable");
  Hotel& hotel = world.MakeHotel(2);
  Counts counts;
  LevelController& controller = world.Controller([&](LevelController& lc) {
    lc._hotels = {Ref<Hotel>(&hotel)};
    lc.OnProgressed.Subscribe([&] { ++counts.progressed; });
    lc.OnLevelFinished.Subscribe([&] { ++counts.finished; });
  });
  HotelWorld::Floor(hotel, 0).Discover();
  controller.SetEnabled(false);
  HotelWorld::Floor(hotel, 1).Discover();
  // The second floor was built while the controller was disabled, so its event is missed for now.
  EXPECT_EQ(counts.progressed, 1);
  controller.SetEnabled(true);
  // Enabling reports both built floors anew, on top of the one from before: 1 + 2 = 3.
  EXPECT_EQ(counts.progressed, 3);
  EXPECT_EQ(counts.finished, 1);
  // The list is rebuilt too; appending to the old one would give 4 entries.
  EXPECT_EQ(controller.Floors().size(), 2u);
}

// A level whose floors all came from the save shows its next-level area, whichever of
// the provider and the controller is enabled first.
TEST(NextLevelProviderTest, TheAreaOpensWhenTheLevelIsFinishedWhateverTheEnablingOrder) {
  for (bool providerFirst : {true, false}) {
    HotelWorld world("area");
    world.Restore({"hotel-0"});
    Hotel& hotel = world.MakeHotel(1);
    // The test never activates the area itself, so finding it active is the provider's doing.
    GameObject* area = world.level->Make("NextLevelArea");
    auto* space = area->AddComponent<NextLevelSpace>();
    GameObject* object = world.level->Make("NextLevel");
    auto* provider = object->AddComponent<NextLevelProvider>();
    provider->_space = Ref<NextLevelSpace>(space);
    LevelController& controller = world.Controller([&](LevelController& lc) {
      lc._hotels = {Ref<Hotel>(&hotel)};
      // Runs before injection. With the provider first, the controller is injected but stays
      // disabled, so it has not counted the restored floor when the provider looks it up. In the
      // other order the level is already finished by then.
      lc.SetEnabled(!providerFirst);
    });
    world.level->Activate(*object);  // the provider looks the controller up when injected
    if (providerFirst) controller.SetEnabled(true);
    EXPECT_TRUE(area->ActiveSelf()) << (providerFirst ? "provider first" : "controller first");
  }
  HotelWorld world("closed");
  Hotel& hotel = world.MakeHotel(2);
  world.Controller([&](LevelController& lc) { lc._hotels = {Ref<Hotel>(&hotel)}; });
  GameObject* area = world.level->Make("NextLevelArea");
  auto* space = area->AddComponent<NextLevelSpace>();
  GameObject* object = world.level->Make("NextLevel");
  object->AddComponent<NextLevelProvider>()->_space = Ref<NextLevelSpace>(space);
  world.level->Activate(*object);
  // One of two floors is built, so the level is not finished and the area must stay closed until
  // the second.
  HotelWorld::Floor(hotel, 0).Discover();
  EXPECT_FALSE(area->ActiveSelf());
  HotelWorld::Floor(hotel, 1).Discover();
  EXPECT_TRUE(area->ActiveSelf());
}

// ---------------------------------------------------------------- vehicles

std::shared_ptr<VehicleTemplate> Car() {
  return std::make_shared<VehicleTemplate>(fundamentals::ComponentReference<Vehicle>("Prefabs/Vehicles/Car"));
}

// Every vehicle in the level's scenes, in the order they were made.
std::vector<Vehicle*> Vehicles(engine::World& world) {
  std::vector<Vehicle*> out;
  for (engine::Scene* scene : world.Scenes())
    for (GameObject* root : scene->RootObjects())
      for (Vehicle* vehicle : root->GetComponentsInChildren<Vehicle>(true)) out.push_back(vehicle);
  return out;
}

TEST(LevelControllerVehicles, TheFirstLeavesAfterATenthOfTheRateThenOnePerPeriodToTheFirstHotelThatQualifies) {
  HotelWorld world("spawn");
  // Loading is over before the controller is made, so the times checked below are not stretched by
  // it.
  world.Settle();
  // "empty-0" is left out, so the first hotel has no built floor to offer.
  world.Restore({"busy-0", "free-0", "free-1", "free-2"});
  Hotel& empty = world.MakeHotel(1, 20.0f, "empty");
  Hotel& busy = world.MakeHotel(1, 20.0f, "busy");
  Hotel& free = world.MakeHotel(3, 30.0f, "free");  // room for the visitors the cars bring
  // The busy hotel's floor is taken and three visitors wait.
  for (int i = 0; i < 4; ++i) {
    GameObject* object = world.level->Make("Waiting");
    auto* visitor = object->AddComponent<VisitorUnit>();
    visitor->AddAttribute<VariablesTag, FloorAttribute>();
    object->AddComponent<FloorAttributeHandler>()->SetAttributable(Ref<fundamentals::IAttributable>(visitor));
    world.level->Activate(*object);
    visitor->Initialize(busy);
  }
  ASSERT_EQ(busy.QueuedVisitors().size(), 3u);
  LevelController& controller = world.Controller([&](LevelController& lc) {
    lc._vehicleContracts = {Car()};
    lc._vehicleSpawnRate = 10;
    // The one hotel that qualifies comes last, so picking simply the first in the list would fail.
    lc._hotels = {Ref<Hotel>(&empty), Ref<Hotel>(&busy), Ref<Hotel>(&free)};
  });
  // With a rate of 10 the vehicles are due at 1, 11 and 21 seconds. Each is checked 0.1 s before
  // and 0.2 s after its time. The times count from the controller's start.
  struct Check {
    float seconds;
    int sent;
  } checks[] = {{0.9f, 0}, {1.2f, 1}, {10.9f, 1}, {11.2f, 2}, {20.9f, 2}, {21.2f, 3}};
  float now = 0;
  for (const Check& check : checks) {
    // Steps only the difference, since the times in the table are totals: 0.9 s and then 0.3 s
    // make 1.2 s.
    world.StepSeconds(check.seconds - now);
    now = check.seconds;
    EXPECT_EQ(controller.VehiclesSent(), check.sent) << check.seconds << " s";
  }
  for (Vehicle* vehicle : Vehicles(world.World())) EXPECT_EQ(vehicle->TargetHotel().Get(), &free);
}

TEST(LevelControllerVehicles, OnlyTheLevelsFirstVehicleStartsFiveUnitsBeforeItsStop) {
  for (bool disabled : {false, true}) {
    HotelWorld world("insta");
    world.Settle();
    world.Restore({"hotel-0"});
    Hotel& hotel = world.MakeHotel(1, 30.0f);
    LevelController& controller = world.Controller([&](LevelController& lc) {
      lc._vehicleContracts = {Car()};
      lc._vehicleSpawnRate = 10;
      lc._disableVehicleInstaSpawn = disabled;
      lc._hotels = {Ref<Hotel>(&hotel)};
    });
    std::vector<float> starts;
    int seen = 0;
    // At 60 frames a second this allows 12 seconds, enough for the vehicle due at 11. The loop
    // ends early once two were sent.
    for (int frame = 0; frame < 60 * 12 && seen < 2; ++frame) {
      world.Step();
      if (controller.VehiclesSent() > seen) {
        ++seen;
        // The newest vehicle is last in the list. Its distance is read in the frame in which the
        // count rose, before later steps can move it on.
        Vehicle* vehicle = Vehicles(world.World()).back();
        starts.push_back(vehicle->GetAttribute<VariablesTag, TraveledDistanceAttribute>()->Value());
      }
    }
    // Ends the test here if a vehicle is missing, because the lines below index both entries.
    ASSERT_EQ(starts.size(), 2u);
    // The stop is 30 along the road, so the first vehicle starts at 30 - 5 = 25. With the shortcut
    // disabled it starts at 0 like any later one.
    EXPECT_FLOAT_EQ(starts[0], disabled ? 0.0f : 25.0f);
    EXPECT_FLOAT_EQ(starts[1], 0.0f);
  }
}

}  // namespace
