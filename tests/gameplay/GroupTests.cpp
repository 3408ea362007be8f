// Building a group part by part: the group's bookkeeping, the nearest free part, and
// the builder's zone behaviour flying one item at a time over the asset pipeline.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "economy/flight/TradeItemContainer.h"
#include "engine/core/Time.h"
#include "gameplay/discovering/DiscoverableGroup.h"
#include "units/units/Unit.h"

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

float Now() { return engine::Time::TimeSinceStart(); }

// Holds one level at a time together with what its callbacks record. The level sits behind a
// pointer because several tests replace it with a fresh one for each case; references taken from
// the old level are invalid after that.
class Groups : public ::testing::Test {
 protected:
  Groups() : folder("groups"), level(std::make_unique<Level>(folder)) {}
  ~Groups() override {
    // The level goes first, while requestTimes and groupDiscoveries still exist, because its
    // callbacks write to them. It also releases the data folder before the folder is removed.
    level.reset();
  }

  // A group with parts at the given places, registered with the level's controller.
  DiscoverableGroup& MakeGroup(const std::vector<Vector3>& places, const std::string& item = "Bricks",
                               std::optional<Vector3> ellipsoidScale = std::nullopt) {
    level->Controller();
    GameObject* object = level->Make("Group");
    auto* group = object->AddComponent<DiscoverableGroup>();
    // The group asks for as many items as it has parts, so one item pays for one part: four places
    // give a requirement of four bricks.
    Level::Describe(*group, "group", {}, {Requirement(item, static_cast<int>(places.size()))});
    std::vector<Ref<DiscoverableObject>> parts;
    for (std::size_t i = 0; i < places.size(); ++i) {
      GameObject* child = level->Make("Part" + std::to_string(i), &object->GetTransform());
      child->GetTransform().SetPosition(places[i]);
      auto* part = child->AddComponent<DiscoverableObject>();
      Level::Describe(*part, "part-" + std::to_string(i));
      parts.emplace_back(part);
    }
    // The parts, their positions and their ids must be complete before the group is activated
    // below, because activation may already restore saved parts and finish the group.
    group->SetParts(parts);
    if (ellipsoidScale) {
      GameObject* ellipsoid = level->Make("Ellipsoid", &object->GetTransform());
      ellipsoid->GetTransform().SetLocalScale(*ellipsoidScale);
      group->_elipsoid = Ref<engine::Transform>(&ellipsoid->GetTransform());
    }
    // Subscribing before activation means that a group completed from saved data while it wakes is
    // counted too.
    group->OnDiscovered().Subscribe([this](IDiscoverable&) { ++groupDiscoveries; });
    level->Activate(*object);
    return *group;
  }
  // The index follows the order of the places given to MakeGroup, so Part(group, 0) has the id
  // "part-0".
  DiscoverableObject& Part(DiscoverableGroup& group, int i) { return *group.Parts()[static_cast<std::size_t>(i)].Get(); }

  // The builder: a unit with a building speed multiplier and a backpack anchored on it.
  economy::MonoItemsContainer& Builder(int bricks, float multiplier, bool anchored = true) {
    GameObject* player = level->Make("Player");
    player->GetTransform().SetPosition({0, 0, -5});
    // Stored in the fixture because Zone reads it later, so Builder has to be called before Zone
    // and again after each Restart.
    unit = player->AddComponent<units::Unit>();
    unit->AddAttribute<CharacteristicsTag, units::BuildingSpeedMultiplier>(
        nullptr, std::make_shared<units::BuildingSpeedMultiplier>(multiplier, 0, 0));
    player->SetActive(true);
    auto& backpack = level->Container("Backpack", 100);
    if (bricks > 0) backpack.AddItem("Bricks", bricks, true);
    if (anchored)
      backpack.AddAttribute<DynamicsTag, economy::ItemProviderTransformAttribute>(
          nullptr, std::make_shared<economy::ItemProviderTransformAttribute>(Ref<engine::Transform>(&player->GetTransform())));
    // Subscribed after the backpack is filled. One entry is recorded per request, so the vector
    // gives both the number of sends and the time between them.
    backpack.OnProvidingRequested().Subscribe([this](const std::string&, int) { requestTimes.push_back(Now()); });
    return backpack;
  }

  // The zone is not a scene component, so nothing injects it; its references are set by hand and
  // Construct passes it the current level's services. It must therefore be made anew for each
  // level.
  std::shared_ptr<DiscoveringFloorZoneBehaviour> Zone(economy::MonoItemsContainer& backpack) {
    auto zone = std::make_shared<DiscoveringFloorZoneBehaviour>();
    zone->_attributable = Ref<fundamentals::IAttributable>(unit);
    zone->_provider = Ref<economy::IItemProvider>(&backpack);
    zone->_container = std::make_shared<fundamentals::AddressableInstantiateContract<economy::TradeItemContainer>>(
        fundamentals::ComponentReference<economy::TradeItemContainer>("Prefabs/TradeItemContainer"));
    zone->Construct(level->assets, level->items);
    return zone;
  }

  // A fresh level over an empty folder.
  void Restart() {
    // The old level is disposed before its folder is wiped, so it cannot write into the new one's
    // data. The counters are not touched here, and tests that compare them clear them first.
    level.reset();
    fs::remove_all(folder.path());
    fs::create_directories(folder.path());
    level = std::make_unique<Level>(folder);
  }

  economy::TradeItemContainer* FlyingCarrier() {
    // Looks at scene roots only and skips carriers that are not flying, so an idle one is never
    // returned. The result is null until a send has got its carrier into the air.
    for (GameObject* root : level->World().ActiveScene()->RootObjects())
      if (auto* carrier = root->GetComponent<economy::TradeItemContainer>(); carrier && carrier->IsFlying()) return carrier;
    return nullptr;
  }

  Folder folder;
  std::unique_ptr<Level> level;
  units::Unit* unit = nullptr;
  std::vector<float> requestTimes;
  int groupDiscoveries = 0;
};

// Repeated enabling must not stack subscriptions. If each enable added another one, the first part
// would count three times after two toggles and the progress would read 3/3 instead of 1/3.
TEST_F(Groups, EachPartCountsOnceHoweverOftenTheGroupIsEnabled) {
  DiscoverableGroup& group = MakeGroup({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  auto toggle = [&] {
    group.SetEnabled(false);
    group.SetEnabled(true);
  };
  toggle();
  toggle();
  Part(group, 0).Discover();
  EXPECT_FLOAT_EQ(group.DiscoveringProgress(), 1.0f / 3.0f);
  toggle();
  Part(group, 1).Discover();
  EXPECT_FLOAT_EQ(group.DiscoveringProgress(), 2.0f / 3.0f);
  EXPECT_FALSE(group.IsDiscovered());
  EXPECT_EQ(group.AviableDiscoverablesAmount(), 1);
  Part(group, 2).Discover();
  EXPECT_TRUE(group.IsDiscovered());
  EXPECT_EQ(groupDiscoveries, 1);
  EXPECT_EQ(group.DiscoveredParts().size(), 3u);
}

TEST_F(Groups, AGroupWhosePartsWereAllRestoredIsBuiltWhenEnabledAndSaved) {
  // The ids are stored before the group is made because the parts look themselves up when they are
  // activated. They match the guids that MakeGroup assigns, so both parts come back built and the
  // group completes without any Discover call.
  level->saves->SaveKeyValue<frame::GameplaySavesAlias>("discoveredObjects",
                                                       std::vector<std::string>{"part-0", "part-1"});
  DiscoverableGroup& group = MakeGroup({{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(group.IsDiscovered());
  EXPECT_EQ(level->DiscoveredIds().back(), "group");
}

TEST_F(Groups, TheNearestFreePartIsMeasuredOnTheGroundAndOnTheEllipsoidWhenThereIsOne) {
  struct Case {
    const char* name;
    std::vector<Vector3> parts;
    Vector3 target;
    std::optional<Vector3> ellipsoid;
    int expected;
  };
  // In the first case the ground distances are 2, 1 and 7, so index 1 wins although it is 16 units
  // higher than the target. In the second they are 4.2 and about 2.15, so index 1 wins again. The
  // third uses the same points with an ellipsoid, and index 0 wins because it lies in the target's
  // own direction while the other is a quarter turn away. In the last both distances are 1.
  const std::vector<Case> cases = {
      {"height ignored", {{2, 0, 0}, {5, 9, 0}, {-3, 0, 0}}, {4, -7, 0}, std::nullopt, 1},
      {"plain distance", {{5, 0, 0}, {0, 0, -2}}, {0.8f, 0, 0}, std::nullopt, 1},
      {"on the ellipsoid", {{5, 0, 0}, {0, 0, -2}}, {0.8f, 0, 0}, Vector3(2, 2, 2), 0},
      {"a tie goes to the earlier", {{1, 0, 0}, {-1, 0, 0}}, {0, 0, 0}, std::nullopt, 0},
  };
  GameObject* target = level->Make("Target");
  for (const Case& c : cases) {
    DiscoverableGroup& group = MakeGroup(c.parts, "Bricks", c.ellipsoid);
    target->GetTransform().SetPosition(c.target);
    EXPECT_EQ(group.GetClosestDiscoverable(target->GetTransform()), &Part(group, c.expected)) << c.name;
  }

  // A reserved part is never offered; given back, it takes its place again.
  DiscoverableGroup& group = MakeGroup({{1, 0, 0}, {-1, 0, 0}, {4, 0, 0}});
  target->GetTransform().SetPosition({0, 0, 0});
  // With the target at the origin the distances are 1, 1 and 4, so reserving parts in turn moves
  // the answer from index 0 to 1 and then to 2. Giving back index 0 leaves two free parts and
  // makes it the nearest again.
  group.ReserveDiscoverable(Part(group, 0));
  EXPECT_EQ(group.GetClosestDiscoverable(target->GetTransform()), &Part(group, 1));
  group.ReserveDiscoverable(Part(group, 1));
  EXPECT_EQ(group.GetClosestDiscoverable(target->GetTransform()), &Part(group, 2));
  group.UnreserveDiscoverable(Part(group, 0));
  EXPECT_EQ(group.AviableDiscoverablesAmount(), 2);
  EXPECT_EQ(group.GetClosestDiscoverable(target->GetTransform()), &Part(group, 0));
  group.ReserveDiscoverable(Part(group, 0));
  group.ReserveDiscoverable(Part(group, 2));
  EXPECT_EQ(group.GetClosestDiscoverable(target->GetTransform()), nullptr);
}

TEST_F(Groups, TheZoneSendsOneItemPerDelayAtTheBuildersSpeedUntilTheGroupIsBuilt) {
  for (float multiplier : {1.0f, 2.0f}) {
    SCOPED_TRACE(multiplier);
    // Cleared for each multiplier because the fixture's counters survive a Restart, and the checks
    // below expect exact totals.
    requestTimes.clear();
    groupDiscoveries = 0;
    Restart();
    DiscoverableGroup& group = MakeGroup({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    auto& backpack = Builder(6, multiplier);
    auto zone = Zone(backpack);
    // The frame limit keeps a stalled build from hanging the test; the check after the loop then
    // reports it. Six bricks for four parts should leave two in the backpack.
    for (int frame = 0; frame < 240 && !group.IsDiscovered(); ++frame) {
      zone->Interplay(group);
      zone->Interplay(group);  // a second call in the same frame sends nothing
      level->World().Step();
    }
    EXPECT_TRUE(group.IsDiscovered());
    EXPECT_EQ(groupDiscoveries, 1);
    EXPECT_EQ(backpack.GetItemAmount("Bricks"), 2);
    ASSERT_EQ(requestTimes.size(), 4u);
    // The base delay of 0.1 seconds is divided by the multiplier, giving 0.1 and 0.05. The lower
    // bound shows that no send came early. The upper bound leaves room for frame rounding, yet at
    // multiplier 2 it is 0.1, so a zone that ignored the multiplier would fail it.
    const float delay = 0.1f / multiplier;
    float smallest = 1.0f;
    for (std::size_t i = 1; i < requestTimes.size(); ++i) smallest = std::min(smallest, requestTimes[i] - requestTimes[i - 1]);
    EXPECT_GE(smallest, delay - 1e-4f);
    EXPECT_LT(smallest, delay + 0.05f);
    // With nothing left to build, nothing more is asked of the backpack.
    for (int frame = 0; frame < 30; ++frame) {
      zone->Interplay(group);
      level->World().Step();
    }
    EXPECT_EQ(requestTimes.size(), 4u);
  }
}

// The builder outlives the levels: each send queues the carrier and the model again,
// so the next level change releases what the pools keep.
TEST_F(Groups, EachSendQueuesItsContractsAgainForTheNextLevelChange) {
  DiscoverableGroup& group = MakeGroup({{0, 0, 0}, {1, 0, 0}});
  auto& backpack = Builder(2, 1.0f);
  auto zone = Zone(backpack);
  // Clears whatever was queued before the first send. The final count can then drop to zero only
  // if the send itself queued both contracts again.
  level->assets->RevokeQueuedContracts();  // a level change before the first send
  level->World().StepFrames(10);
  zone->Execute(zone->_provider, Ref<DiscoverableGroup>(&group)).Forget();
  // Waits for either part, since this test does not depend on which one is chosen.
  level->StepUntil([&] { return Part(group, 0).IsDiscovered() || Part(group, 1).IsDiscovered(); });
  level->World().StepFrames(2);
  // Searches below every root and includes inactive objects, because pooled carriers and models
  // may be switched off or parented elsewhere.
  auto pooled = [&] {
    int count = 0;
    for (GameObject* root : level->World().ActiveScene()->RootObjects())
      count += static_cast<int>(root->GetComponentsInChildren<economy::TradeItemContainer>(true).size() +
                                root->GetComponentsInChildren<economy::ItemInstance>(true).size());
    return count;
  };
  ASSERT_EQ(pooled(), 2);  // the carrier and the brick model
  level->assets->RevokeQueuedContracts();
  level->World().Step();
  EXPECT_EQ(pooled(), 0);
}

TEST_F(Groups, NothingToSendKeepsTheDelayAndAMissingModelOrAnchorRestartsItWithoutARequest) {
  struct Case {
    const char* name;
    std::string item;
    int bricks;
    bool anchored;
    bool restartsDelay;
  };
  // An empty backpack leaves the timer alone, so a send can follow as soon as stock arrives. A
  // missing model or anchor restarts it, so the failing attempt is not repeated on every frame.
  const std::vector<Case> cases = {
      {"empty backpack", "Bricks", 0, true, false},
      {"no model", "Plain", 0, true, true},
      {"no anchor", "Bricks", 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requestTimes.clear();
    Restart();
    DiscoverableGroup& group = MakeGroup({{0, 0, 0}}, c.item);
    auto& backpack = Builder(c.bricks, 1.0f, c.anchored);
    // The plain item is stocked here, so the missing model is the only obstacle and the case does
    // not pass merely because the backpack is empty.
    if (c.item == "Plain") backpack.AddItem("Plain", 3, true);
    auto zone = Zone(backpack);
    // Time has to move on before the call; otherwise a restarted timer could hold the same value
    // as before and the comparison below would show nothing.
    level->World().StepFrames(30);
    const float before = zone->_lastTransmitionTime;
    zone->Execute(zone->_provider, Ref<DiscoverableGroup>(&group)).Forget();
    // No frame is stepped after Execute, so these checks also show that the attempt gives up at
    // once, without waiting for anything.
    EXPECT_TRUE(requestTimes.empty());
    EXPECT_FALSE(zone->IsExecuting());
    EXPECT_EQ(zone->_lastTransmitionTime != before, c.restartsDelay);
    // The only part must still be on offer, so a failed attempt leaves no reservation behind.
    EXPECT_EQ(group.AviableDiscoverablesAmount(), 1);
  }
}

TEST_F(Groups, AFlightThatEndsEarlyOrLandsWithoutAStackGivesTheBrickAndThePartBack) {
  for (bool abort : {true, false}) {
    SCOPED_TRACE(abort ? "carrier disabled in the air" : "stock gone before landing");
    requestTimes.clear();
    Restart();
    DiscoverableGroup& group = MakeGroup({{0, 0, 0}, {1, 0, 0}});
    auto& backpack = Builder(1, 1.0f);
    auto zone = Zone(backpack);
    level->World().StepFrames(10);
    zone->Execute(zone->_provider, Ref<DiscoverableGroup>(&group)).Forget();
    // The carrier comes from the asset pipeline and may take some frames to appear. The pointer is
    // checked afterwards because the wait can also end at its limit.
    level->StepUntil([&] { return FlyingCarrier() != nullptr; }, 30);
    economy::TradeItemContainer* carrier = FlyingCarrier();
    ASSERT_NE(carrier, nullptr);
    // One of the two parts is reserved and one request is open while the brick is in the air. Both
    // must be undone by the time the flight is over.
    EXPECT_EQ(group.AviableDiscoverablesAmount(), 1);
    EXPECT_EQ(backpack.ProvidingRequests().size(), 1u);
    // Disabling the carrier cuts the flight short and leaves the single brick in the backpack.
    // Otherwise the brick is taken out during the flight, so the landing finds no stock and the
    // count stays at 0.
    if (abort)
      carrier->GetGameObject().SetActive(false);
    else
      backpack.GetItem("Bricks")->ChangeAmount(-1);
    level->World().StepSeconds(1);
    EXPECT_TRUE(backpack.ProvidingRequests().empty());
    EXPECT_EQ(backpack.GetItemAmount("Bricks"), abort ? 1 : 0);
    EXPECT_FALSE(Part(group, 0).IsDiscovered());
    EXPECT_EQ(group.AviableDiscoverablesAmount(), 2) << "the part is offered again";
    EXPECT_FALSE(zone->IsExecuting());
  }
}

// Enabled anew, the group offers a reserved part again; when a second item flies to it,
// the one landing on the part already built stays in the backpack.
TEST_F(Groups, AnItemLandingOnAPartAlreadyBuiltKeepsItsBrick) {
  DiscoverableGroup& group = MakeGroup({{0, 0, 0}, {1, 0, 0}});
  auto& backpack = Builder(2, 1.0f);
  auto zone = Zone(backpack);
  level->World().StepFrames(10);
  zone->Execute(zone->_provider, Ref<DiscoverableGroup>(&group)).Forget();
  level->StepUntil([&] { return FlyingCarrier() != nullptr; }, 30);
  // Enabling the group anew drops the reservation held by the first flight, so both parts are on
  // offer again while an item is still heading for part 0.
  group.SetEnabled(false);
  group.SetEnabled(true);
  ASSERT_EQ(group.AviableDiscoverablesAmount(), 2);
  // Long enough to pass the 0.1 second delay at multiplier 1, so a second send is allowed, yet
  // shorter than the flight, which the next check confirms.
  level->World().StepSeconds(0.15f);
  ASSERT_FALSE(Part(group, 0).IsDiscovered()) << "the first item is still in the air";
  // Part 0 is still the nearest to the builder, at a distance of 5 against about 5.1, so the
  // second item is sent to the same part.
  zone->Execute(zone->_provider, Ref<DiscoverableGroup>(&group)).Forget();
  ASSERT_EQ(requestTimes.size(), 2u);
  level->World().StepSeconds(2);
  // The first landing builds part 0 and uses one of the two bricks. The second finds it built, so
  // its request is closed without taking a brick and part 1 stays free.
  EXPECT_TRUE(Part(group, 0).IsDiscovered());
  EXPECT_FALSE(Part(group, 1).IsDiscovered());
  EXPECT_TRUE(backpack.ProvidingRequests().empty());
  EXPECT_EQ(backpack.GetItemAmount("Bricks"), 1);
  EXPECT_EQ(group.AviableDiscoverablesAmount(), 1);
}

}  // namespace
