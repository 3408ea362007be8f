// Hotels and floors: the free list and the queue (with the nested scans a served
// visitor's reservation causes), floors built later, re-enabling, availability, and
// the bricks a floor shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "gameplay/hotels/FloorHandlers.h"
#include "gameplay/hotels/FloorRewardHandler.h"
#include "gameplay/hotels/Hotel.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "gameplay/visitors/VisitorUnit.h"

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;

namespace {

// Each test gets its own level over a folder named "hotels". The folder is declared before the
// level, so it is destroyed after it.
class Hotels : public ::testing::Test {
 protected:
  Hotels() : folder("hotels"), level(std::make_unique<Level>(folder)) {}
  ~Hotels() override {
    // Ends the level while queueEvents still exists, because hotels hold a subscription that
    // writes to it through `this`.
    level.reset();
  }

  // A hotel with one floor per entry; the floors named in `built` are restored from
  // the save. Floors start available unless `authoredUnavailable`.
  Hotel& MakeHotel(int floors, const std::vector<std::string>& built, bool authoredUnavailable = false) {
    // The save has to be written before the floors are made and activated, since that is where a
    // restored floor gets its built state.
    level->saves->SaveKeyValue<frame::GameplaySavesAlias>("discoveredObjects", built);
    level->Controller();
    GameObject* object = level->Make("Hotel");
    auto* hotel = object->AddComponent<Hotel>();
    Level::Describe(*hotel, "");
    std::vector<Ref<DiscoverableObject>> list;
    for (int i = 0; i < floors; ++i) {
      const std::string name = "floor-" + std::to_string(i);
      GameObject* child = level->Make(name, &object->GetTransform());
      auto* floor = child->AddComponent<DiscoverableObject>();
      // This name is what ties a floor to the save: "floor-0" in `built` restores the floor
      // described as "floor-0".
      Level::Describe(*floor, name);
      floor->AddAttribute<VariablesTag, AvailabilityAttribute>(
          nullptr, std::make_shared<AvailabilityAttribute>(!authoredUnavailable));
      child->AddComponent<FloorAvailabilityAttributeHandler>()->SetAttributable(Ref<fundamentals::IAttributable>(floor));
      list.emplace_back(floor);
    }
    // Parts and floors get the same list, so in these hotels each part is also a floor.
    hotel->SetParts(list);
    hotel->SetFloors(list);
    // Subscribing before activation means that events raised while the hotel starts up would be
    // counted too.
    hotel->OnVisitorsQueueChanged.Subscribe([this] { ++queueEvents; });
    level->Activate(*object);
    return *hotel;
  }
  DiscoverableObject* Floor(Hotel& hotel, int i) { return hotel.Floors()[static_cast<std::size_t>(i)].Get(); }

  // Makes a visitor that belongs to no hotel yet; it asks for a floor only when a test calls
  // Initialize. The floor and queue number attributes and the floor handler are in place before
  // activation. The level owns the object, so the reference is good only while the level lives.
  VisitorUnit& Visitor() {
    GameObject* object = level->Make("Visitor");
    auto* visitor = object->AddComponent<VisitorUnit>();
    visitor->AddAttribute<VariablesTag, FloorAttribute>();
    visitor->AddAttribute<VariablesTag, QueueNumberAttribute>();
    object->AddComponent<FloorAttributeHandler>()->SetAttributable(Ref<fundamentals::IAttributable>(visitor));
    level->Activate(*object);
    return *visitor;
  }
  static DiscoverableObject* FloorOf(VisitorUnit& v) { return v.GetAttribute<VariablesTag, FloorAttribute>()->Value().Get(); }
  static int NumberOf(VisitorUnit& v) { return v.GetAttribute<VariablesTag, QueueNumberAttribute>()->Value(); }
  // Leaving is nothing more than clearing the visitor's floor. The tests count on this one write
  // to make the floor free again and to start the hotel's scan.
  static void Leave(VisitorUnit& v) { v.GetAttribute<VariablesTag, FloorAttribute>()->SetValue({}); }

  Folder folder;
  std::unique_ptr<Level> level;
  int queueEvents = 0;
};

TEST_F(Hotels, VisitorsTakeTheFreeFloorsInOrderEachLeavingTheListWhenReserved) {
  Hotel& hotel = MakeHotel(2, {"floor-0", "floor-1"});
  EXPECT_EQ(hotel.DiscoveredFloorsAmount(), 2);
  ASSERT_EQ(hotel.AvailableFloors().size(), 2u);
  VisitorUnit& first = Visitor();
  first.Initialize(hotel);
  EXPECT_EQ(FloorOf(first), Floor(hotel, 0));
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((first.GetAttribute<VariablesTag, HotelAttribute>()->Value().Get()), &hotel);
  EXPECT_EQ(hotel.AvailableFloors().size(), 1u);
  VisitorUnit& second = Visitor();
  second.Initialize(hotel);
  EXPECT_EQ(FloorOf(second), Floor(hotel, 1));
  VisitorUnit& third = Visitor();
  third.Initialize(hotel);
  EXPECT_EQ(FloorOf(third), nullptr);
  // Queue numbers start at 1, and the two visitors who got floors do not count towards them.
  EXPECT_EQ(NumberOf(third), 1);
  // Visitors() holds the housed and the waiting alike: two with floors plus one in the queue.
  EXPECT_EQ(hotel.Visitors().size(), 3u);
}

TEST_F(Hotels, TheQueueIsNumberedInArrivalOrderAndServedWhenAFloorFreesUp) {
  Hotel& hotel = MakeHotel(1, {"floor-0"});
  VisitorUnit& resting = Visitor();
  resting.Initialize(hotel);
  EXPECT_EQ(queueEvents, 1) << "the reserved floor left the list";
  // Clears the event from the first reservation so that the checks below count only what the queue
  // causes.
  queueEvents = 0;
  std::vector<VisitorUnit*> waiting{&Visitor(), &Visitor(), &Visitor()};
  // The order of the Initialize calls, not of creation, is the arrival order that the queue
  // numbers follow.
  for (VisitorUnit* v : waiting) v->Initialize(hotel);
  EXPECT_EQ(NumberOf(*waiting[0]), 1);
  EXPECT_EQ(NumberOf(*waiting[1]), 2);
  EXPECT_EQ(NumberOf(*waiting[2]), 3);
  EXPECT_EQ(queueEvents, 0) << "joining the queue raises nothing";

  Leave(resting);
  EXPECT_EQ(FloorOf(*waiting[0]), Floor(hotel, 0));
  // Listed and served, then unlisted by the nested scan the reservation starts.
  EXPECT_EQ(queueEvents, 2);
  // The freed floor was listed for a moment and then taken by the first in the queue, so the list
  // ends up empty again.
  EXPECT_TRUE(hotel.AvailableFloors().empty());
  EXPECT_EQ(NumberOf(*waiting[0]), 1) << "the served visitor keeps its last number";
  // Those still waiting move up by one, from 2 to 1 and from 3 to 2. The served visitor also still
  // reads 1, so a number alone does not show that a visitor is waiting.
  EXPECT_EQ(NumberOf(*waiting[1]), 1);
  EXPECT_EQ(NumberOf(*waiting[2]), 2);
  EXPECT_EQ(hotel.QueuedVisitors().size(), 2u);
}

TEST_F(Hotels, AFloorBuiltLaterIsListedOnceAndCountedOnceAlsoAcrossReEnabling) {
  Hotel& hotel = MakeHotel(2, {"floor-0"});
  VisitorUnit& resting = Visitor();
  resting.Initialize(hotel);
  EXPECT_EQ(hotel.DiscoveredFloorsAmount(), 1);

  // A scan in the same frame lists the new floor before the hotel's delayed step.
  Floor(hotel, 1)->Discover();
  // Adding this effect to the occupied floor 0 is only a way to start a scan in the current frame;
  // floor 0 itself stays taken, so floor 1 is the one listed.
  Floor(hotel, 0)->AddAttribute<EffectsTag, CompletedEffectAttribute>();
  ASSERT_EQ(hotel.AvailableFloors().size(), 1u);
  // Listing and counting are separate steps: the floor is already on offer, but the count rises
  // only with the delayed step.
  EXPECT_EQ(hotel.DiscoveredFloorsAmount(), 1);
  level->World().Step();
  // The delayed step finds floor 1 already listed and must not add it a second time.
  EXPECT_EQ(hotel.AvailableFloors().size(), 1u);
  EXPECT_EQ(hotel.DiscoveredFloorsAmount(), 2);

  hotel.SetEnabled(false);
  // Remembers the count so the next check shows that a disabled hotel raises no event when a floor
  // is freed.
  const int events = queueEvents;
  Leave(resting);  // floor 0 is free while the hotel does not listen
  EXPECT_EQ(queueEvents, events);
  hotel.SetEnabled(true);
  // Enabling starts from the present state of the floors. The count stays at 2 instead of growing
  // to 4, and the list gains the missed floor 0 without repeating floor 1.
  EXPECT_EQ(hotel.DiscoveredFloorsAmount(), 2);
  EXPECT_EQ(hotel.AvailableFloors().size(), 2u);

  std::vector<VisitorUnit*> visitors{&Visitor(), &Visitor(), &Visitor()};
  // Three visitors for two floors expose a duplicate entry: with one, the third visitor would get
  // a floor or two would share. Which of the first two gets which floor is left open.
  for (VisitorUnit* v : visitors) v->Initialize(hotel);
  EXPECT_NE(FloorOf(*visitors[0]), nullptr);
  EXPECT_NE(FloorOf(*visitors[1]), nullptr);
  EXPECT_NE(FloorOf(*visitors[0]), FloorOf(*visitors[1])) << "two visitors never share a floor";
  EXPECT_EQ(FloorOf(*visitors[2]), nullptr);
}

TEST_F(Hotels, AFloorBuiltWhileVisitorsWaitJoinsTheListOneFrameLaterWithoutServingTheQueue) {
  Hotel& hotel = MakeHotel(2, {"floor-0"});
  Visitor().Initialize(hotel);
  VisitorUnit& waiting = Visitor();
  waiting.Initialize(hotel);
  Floor(hotel, 1)->Discover();
  // Nothing has started a scan in this frame, so building the floor does not list it yet.
  EXPECT_TRUE(hotel.AvailableFloors().empty());
  level->World().Step();
  ASSERT_EQ(hotel.AvailableFloors().size(), 1u);
  // The delayed step lists the floor but serves no one, so a free floor and a waiting visitor
  // exist side by side here.
  EXPECT_EQ(FloorOf(waiting), nullptr);
  EXPECT_EQ(NumberOf(waiting), 1);
}

TEST_F(Hotels, AFloorAuthoredUnavailableAndRestoredIsOffered) {
  Hotel& hotel = MakeHotel(1, {"floor-0"}, true);
  // Availability is authored as false here, so the floor can be on the list only because restoring
  // it made it available.
  ASSERT_EQ(hotel.AvailableFloors().size(), 1u);
  VisitorUnit& visitor = Visitor();
  visitor.Initialize(hotel);
  EXPECT_EQ(FloorOf(visitor), Floor(hotel, 0));
}

TEST_F(Hotels, TheBricksShowTheProgressAndEachRequestAimsAtTheNextBrick) {
  level->Container("FloorItems", 10);
  GameObject* object = level->Make("Floor");
  auto* floor = object->AddComponent<DiscoverableObject>();
  Level::Describe(*floor, "", "FloorItems");
  // Set before activation, so the handler's first display already has to reflect half of the
  // progress.
  floor->GetAttribute<VariablesTag, ProgressAttribute>()->SetValue(0.5f);
  auto* handler = object->AddComponent<FloorProgressHandler>();
  handler->SetAttributable(Ref<fundamentals::IAttributable>(floor));
  std::vector<GameObject*> bricks;
  for (int i = 0; i < 10; ++i) {
    bricks.push_back(level->Make("Brick" + std::to_string(i), &object->GetTransform()));
    // The position in this list is the brick's index: lower indices show first, and the aim moves
    // upwards through them.
    handler->_bricksObjects.emplace_back(bricks.back());
  }
  level->Activate(*object);
  auto container = level->inventory->GetItemContainer("FloorItems");
  // Gives the index of the brick whose transform the container now aims at, or -1 when it has no
  // receiver transform or one that is not a brick's. The attribute is read again on each call.
  auto aimedAt = [&] {
    auto anchor = container->GetAttribute<DynamicsTag, economy::ItemReceiverTransformAttribute>();
    for (int i = 0; i < 10; ++i)
      if (anchor && anchor->Value().Get() == &bricks[static_cast<std::size_t>(i)]->GetTransform()) return i;
    return -1;
  };
  // Half of ten bricks is five, so bricks 0 to 4 show and 5 to 9 stay hidden.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(bricks[static_cast<std::size_t>(i)]->ActiveSelf(), i < 5) << i;
  EXPECT_EQ(aimedAt(), 4);  // 4.5 rounds to even
  std::vector<int> aims;
  for (int i = 0; i < 6; ++i) {
    ASSERT_FALSE(container->RequestReceiving("Bricks", 1).empty());
    aims.push_back(aimedAt());
  }
  // Each request moves the aim one brick on from 4. The fifth reaches the last brick, 9, and the
  // sixth stays there instead of running past the end.
  EXPECT_EQ(aims, (std::vector<int>{5, 6, 7, 8, 9, 9}));
  // 0.75 x 10 is 7.5, which rounds to 8 shown bricks: index 7 is the last one on and 8 the first
  // one off.
  floor->GetAttribute<VariablesTag, ProgressAttribute>()->SetValue(0.75f);
  EXPECT_TRUE(bricks[7]->ActiveSelf());
  EXPECT_FALSE(bricks[8]->ActiveSelf());

  // Without bricks the handler leaves the container alone.
  level->Container("BareItems", 10);
  GameObject* bare = level->Make("Bare");
  auto* bareFloor = bare->AddComponent<DiscoverableObject>();
  Level::Describe(*bareFloor, "", "BareItems");
  bare->AddComponent<FloorProgressHandler>()->SetAttributable(Ref<fundamentals::IAttributable>(bareFloor));
  level->Activate(*bare);
  auto bareContainer = level->inventory->GetItemContainer("BareItems");
  EXPECT_FALSE(bareContainer->RequestReceiving("Bricks", 1).empty());
  // The request itself still succeeds, and the receiver transform is absent altogether, not merely
  // empty.
  EXPECT_FALSE((bareContainer->ContainAttribute<DynamicsTag, economy::ItemReceiverTransformAttribute>()));
}

}  // namespace

namespace {

// Borrows the folder and level of Hotels but makes no hotel: the floors here are plain
// discoverables under one reward handler.
class FloorRewards : public Hotels {
 protected:
  // `floors` built floors rewarded by one handler; the pickups that dropped.
  std::vector<CollectableItemContainer*> BuildFloors(int floors, float chance, const std::string& item) {
    GameObject* object = level->Make("Rewards");
    auto* handler = object->AddComponent<FloorRewardHandler>();
    handler->_reward = std::make_shared<economy::ItemReward>("Wallet", item, 10);
    handler->_rewardChance = chance;
    handler->_collectableContainerContract =
        std::make_shared<fundamentals::AddressableInstantiateContract<CollectableItemContainer>>(
            fundamentals::ComponentReference<CollectableItemContainer>("Prefabs/Pickup"));
    GameObject* land = level->Make("Land", &object->GetTransform());
    land->GetTransform().SetPosition({5, 0, 5});
    handler->_landPoint = Ref<engine::Transform>(&land->GetTransform());
    std::vector<DiscoverableObject*> list;
    for (int i = 0; i < floors; ++i) {
      GameObject* child = level->Make("Floor", &object->GetTransform());
      list.push_back(child->AddComponent<DiscoverableObject>());
      handler->_discoverables.emplace_back(list.back());
    }
    // The handler has to be active before the floors are discovered below, since their discovery
    // is what it rewards.
    level->Activate(*object);
    for (DiscoverableObject* floor : list) floor->Discover();
    // Gives the pickups a few frames to be created and start their drop before the scene is
    // searched.
    level->World().StepFrames(5);
    std::vector<CollectableItemContainer*> pickups;
    // Only active objects at the root of the active scene are looked at, so a pickup parented to
    // something else would not be counted.
    for (GameObject* root : level->World().ActiveScene()->RootObjects())
      if (auto* pickup = root->GetComponent<CollectableItemContainer>(); pickup && root->ActiveSelf())
        pickups.push_back(pickup);
    return pickups;
  }
};

TEST_F(FloorRewards, APickupWorthSixTenthsToSevenFifthsOfTheRewardDropsByChance) {
  // A fixed seed makes the drawn amounts, and so the bounds below, repeatable.
  engine::Random::Seed(2024);
  auto always = BuildFloors(40, 1.0f, "Bricks");
  ASSERT_EQ(always.size(), 40u);
  // Both starting values lie outside 6 to 14 on the far side, so the first pickup replaces them.
  int lowest = 100, highest = 0;
  for (CollectableItemContainer* pickup : always) {
    EXPECT_EQ(pickup->Reward().ItemContainerId(), "Wallet");
    EXPECT_EQ(pickup->Reward().ItemDataId(), "Bricks");
    lowest = std::min(lowest, pickup->Reward().Amount());
    highest = std::max(highest, pickup->Reward().Amount());
    EXPECT_TRUE(pickup->IsDropping());
  }
  EXPECT_GE(lowest, 6);
  EXPECT_LE(highest, 14);
  // The first two bounds are 0.6 x 10 and 1.4 x 10. These next two demand a spread: a handler
  // paying a constant 10 would pass the first pair but fail here.
  EXPECT_LE(lowest, 8);
  EXPECT_GE(highest, 12);

  // The old level has to go before the new one is made, so that its 40 pickups are not counted
  // with the second batch.
  level.reset();
  level = std::make_unique<Level>(folder);
  engine::Random::Seed(2024);
  auto some = BuildFloors(100, 0.4f, "Bricks");
  // At a chance of 0.4, about 40 of 100 floors should drop something. The limits leave roughly
  // three standard deviations of about 4.9 on each side.
  EXPECT_GT(some.size(), 25u);
  EXPECT_LT(some.size(), 55u);
}

TEST_F(FloorRewards, AMissingDefinitionOrModelIsLoggedAndDropsNothing) {
  const struct {
    const char* item;
    const char* message;
  } cases[] = {{"Unknown", "Item not found!"}, {"Plain", "Cannot present item instance!"}};
  for (const auto& c : cases) {
    level.reset();
    level = std::make_unique<Level>(folder);
    engine::LogCapture log;
    // With a chance of 1 the draw cannot be the reason for the empty result, so only the failed
    // lookup or presentation can.
    EXPECT_TRUE(BuildFloors(1, 1.0f, c.item).empty());
    EXPECT_EQ(log.Count(c.message), 1u) << c.item;
  }
}

}  // namespace
