// Visitors: the walking targets of the queue and the walk in, the copy of the floor's
// reward, the way out and the release; the stay in scaled time and the payment; the
// riding switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "LevelTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"
#include "units/movement/DestinationHandlers.h"
#include "gameplay/pickups/CollectableItemContainer.h"
#include "gameplay/visitors/RestInHotelBehaviour.h"
#include "gameplay/visitors/VisitorController.h"
#include "gameplay/visitors/VisitorDrivingAttributeHandler.h"
#include "gameplay/visitors/VisitorUnit.h"

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using units::DestinationReachedEffect;

namespace {

// Drives a visitor through queueing, walking in, staying, paying and leaving, by setting the
// attributes the gameplay code reacts to and then reading back destination, floor, hotel and
// reward. Build has to run first, because Inside dereferences the hotel pointer, which is null
// until then. Arrival is simulated: Reach adds the reached effect by hand and Walk takes it away.
// Some reactions are expected within the attribute change itself, others after a world step, so
// where a test steps is part of what it checks. The riding switch is tested apart, on a bare level
// without this fixture.
class Visitors : public ::testing::Test {
 protected:
  // A hotel of `floors` built floors.
  Hotel& Build(int floors) {
    world.Settle();
    std::vector<std::string> built;
    for (int i = 0; i < floors; ++i) built.push_back("hotel-" + std::to_string(i));
    world.Restore(built);
    hotel = &world.MakeHotel(floors);
    world.Controller();
    return *hotel;
  }

  // The visitor is a raw pointer to a component on a level object, while the stay is a plain
  // shared object. Tests that keep only the visitor from a temporary Made let go of this reference
  // to the stay.
  struct Made {
    VisitorUnit* visitor;
    std::shared_ptr<RestInHotelBehaviour> stay;
  };
  // Attributes, handlers and the release subscription are set up before Activate. The stay is not
  // a component, so its visitor and pickup contract are assigned by hand and the level's scope
  // injects the rest.
  Made MakeVisitor() {
    GameObject* object = world.level->Make("Visitor");
    auto* visitor = object->AddComponent<VisitorUnit>();
    visitor->AddAttribute<VariablesTag, units::DestinationPointAttribute>();
    visitor->AddAttribute<VariablesTag, FloorAttribute>();
    visitor->AddAttribute<PointsTag, SpawnPointAttribute>(
        nullptr, std::make_shared<SpawnPointAttribute>(Ref<engine::Transform>(&world.LeavePoint())));
    object->AddComponent<VisitorController>()->_visitor = Ref<VisitorUnit>(visitor);
    object->AddComponent<FloorAttributeHandler>()->SetAttributable(Ref<fundamentals::IAttributable>(visitor));
    visitor->OnReleased.Subscribe([this](fundamentals::IAssetInstance&) { ++released; });
    world.level->Activate(*object);
    auto stay = std::make_shared<RestInHotelBehaviour>();
    stay->_visitor = Ref<VisitorUnit>(visitor);
    stay->_collectableContainerContract = std::make_shared<fundamentals::AddressableInstantiateContract<CollectableItemContainer>>(
        fundamentals::ComponentReference<CollectableItemContainer>("Prefabs/Pickup"));
    world.level->scope->Inject(*stay);
    return {visitor, stay};
  }

  static Vector3 Destination(VisitorUnit& v) { return v.GetAttribute<VariablesTag, units::DestinationPointAttribute>()->Value(); }
  static Hotel* HotelOf(VisitorUnit& v) { return v.GetAttribute<VariablesTag, HotelAttribute>()->Value().Get(); }
  // Dereferenced without a check, as in HotelOf: MakeVisitor adds neither the queue number nor the
  // hotel attribute, so both must already be present on the unit when these are called.
  static int NumberOf(VisitorUnit& v) { return v.GetAttribute<VariablesTag, QueueNumberAttribute>()->Value(); }
  static DiscoverableObject* FloorOf(VisitorUnit& v) { return v.GetAttribute<VariablesTag, FloorAttribute>()->Value().Get(); }
  static void Reach(VisitorUnit& v) { v.AddAttribute<EffectsTag, DestinationReachedEffect>(); }
  static void Walk(VisitorUnit& v) { v.RemoveAttribute<EffectsTag, DestinationReachedEffect>(); }
  // Gives -1 when the visitor has no reward attribute or the reward is not an ItemReward, so a
  // missing copy cannot be mistaken for a real amount.
  static int RewardOf(VisitorUnit& v) {
    auto attribute = v.GetAttribute<ParametersTag, economy::RewardAttribute>();
    auto* reward = attribute ? dynamic_cast<economy::ItemReward*>(attribute->Value().get()) : nullptr;
    return reward ? reward->Amount() : -1;
  }
  static void ExpectAt(const Vector3& a, const Vector3& b) {
    EXPECT_LT(glm::length(a - b), 1e-4f) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
  }
  // A visitor that has walked in to a floor of the hotel.
  Made Inside() {
    Made made = MakeVisitor();
    made.visitor->Initialize(*hotel);
    // The floor is assigned by Initialize, but the walk in needs the reached effect followed by a
    // step. The hotel must have a free floor, otherwise the visitor stays queued and the check
    // below fails.
    Reach(*made.visitor);
    world.Step();
    EXPECT_NE(FloorOf(*made.visitor), nullptr);
    return made;
  }
  std::vector<CollectableItemContainer*> Pickups() {
    std::vector<CollectableItemContainer*> out;
    // Searches the roots of every scene, so the result does not depend on which scene a pickup was
    // created in.
    for (engine::Scene* scene : world.World().Scenes())
      for (GameObject* root : scene->RootObjects())
        for (auto* pickup : root->GetComponentsInChildren<CollectableItemContainer>(false)) out.push_back(pickup);
    return out;
  }

  HotelWorld world{"visitors"};
  Hotel* hotel = nullptr;
  int released = 0;
};

// With z at 7.5, a visitor who gets a floor straight away first heads for 6.5, those waiting stand
// at 5.5 and 3.5, and walking in leads to 9.5.
const Vector3 kEntrance{0, 0, 7.5f};

TEST_F(Visitors, TheQueueStandsTwoUnitsApartAndAServedVisitorWalksInAtOnceWhileOthersWait) {
  Build(1);
  VisitorUnit& first = *MakeVisitor().visitor;
  first.Initialize(*hotel);
  ExpectAt(Destination(first), kEntrance - Vector3(0, 0, 1));
  ASSERT_NE(FloorOf(first), nullptr);
  // Nobody waits: it first reaches the entrance.
  world.Step(5);
  ExpectAt(Destination(first), kEntrance - Vector3(0, 0, 1));
  Reach(first);
  world.Step();
  ExpectAt(Destination(first), kEntrance + Vector3(0, 0, 2));
  // The floor's reward of 10 is now on the visitor as its own copy.
  EXPECT_EQ(RewardOf(first), 10);

  VisitorUnit& second = *MakeVisitor().visitor;
  VisitorUnit& third = *MakeVisitor().visitor;
  second.Initialize(*hotel);
  third.Initialize(*hotel);
  ExpectAt(Destination(second), kEntrance - Vector3(0, 0, 2));
  ExpectAt(Destination(third), kEntrance - Vector3(0, 0, 4));

  // The floor's reward changes: the copy taken at the walk-in stays.
  HotelWorld::Floor(*hotel, 0).GetAttribute<ParametersTag, economy::RewardAttribute>()->SetValue(
      std::make_shared<economy::ItemReward>("Wallet", "Bricks", 99));
  EXPECT_EQ(RewardOf(first), 10);

  // The first leaves its floor: the second, with the third still waiting, walks in at
  // once, and the third moves up.
  first.GetAttribute<VariablesTag, FloorAttribute>()->SetValue({});
  // No step and no Reach since the floor was cleared: the handover happens inside SetValue.
  ASSERT_EQ(FloorOf(second), &HotelWorld::Floor(*hotel, 0));
  ExpectAt(Destination(second), kEntrance + Vector3(0, 0, 2));
  // The second visitor queued while the reward was still 10, yet carries 99, so the copy is taken
  // at the walk in and not on joining the queue.
  EXPECT_EQ(RewardOf(second), 99);
  ExpectAt(Destination(third), kEntrance - Vector3(0, 0, 2));
}

TEST_F(Visitors, ALeavingVisitorWalksToTheLeavePointAndIsReleasedThereReadyToWaitItsTurnAgain) {
  Build(1);
  VisitorUnit& visitor = *Inside().visitor;
  // Puts the visitor by hand into the state a finished stay leaves behind: no floor, no hotel, and
  // the completed effect.
  visitor.GetAttribute<VariablesTag, FloorAttribute>()->SetValue({});
  visitor.GetAttribute<VariablesTag, HotelAttribute>()->SetValue({});
  visitor.AddAttribute<EffectsTag, CompletedEffectAttribute>();
  ExpectAt(Destination(visitor), world.LeavePoint().Position());
  // The reached effect from the walk in is still present here, and it must not count as having
  // arrived at the leave point. Walk removes it so that Reach can add a new one, and that one
  // triggers the release.
  EXPECT_EQ(released, 0);
  Walk(visitor);
  Reach(visitor);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(HotelOf(visitor), nullptr);
  EXPECT_EQ(NumberOf(visitor), 0);
  EXPECT_FALSE((visitor.ContainAttribute<EffectsTag, CompletedEffectAttribute>()));
  EXPECT_FALSE((visitor.ContainAttribute<EffectsTag, DestinationReachedEffect>()));

  // Reused: it waits to reach the entrance before it walks in.
  visitor.Initialize(*hotel);
  // The only floor was freed above, so it is assigned at once. The target stays at 6.5 and not 9.5
  // because the release removed the old reached effect.
  ASSERT_NE(FloorOf(visitor), nullptr);
  world.Step(3);
  ExpectAt(Destination(visitor), kEntrance - Vector3(0, 0, 1));
}

// ---------------------------------------------------------------- the stay

TEST_F(Visitors, AStayOccupiesTheFloorTenToFifteenSecondsOfScaledTimeThenTheVisitorLeaves) {
  Build(4);
  std::vector<Made> guests;
  for (int i = 0; i < 4; ++i) guests.push_back(Inside());
  std::vector<float> lengths;
  for (Made& guest : guests) {
    DiscoverableObject* floor = FloorOf(*guest.visitor);
    guest.stay->Interplay(*hotel);
    guest.stay->Interplay(*hotel);  // once at a time
    EXPECT_TRUE(guest.stay->InteractionStarted());
    ExpectAt(Destination(*guest.visitor), Vector3(0, 0, 11));
    auto occupied = floor->GetAttribute<EffectsTag, OccupiedEffectAttribute>();
    ASSERT_TRUE(occupied);
    // The occupied effect's value is the length of the stay in seconds, kept to compare with the
    // measured end.
    lengths.push_back(occupied->Value());
    EXPECT_GE(occupied->Value(), 10.0f);
    EXPECT_LE(occupied->Value(), 15.0f);
  }
  // Nothing ends while the game is paused.
  engine::Time::SetTimeScale(0);
  // Twenty seconds is more than the longest stay of 15, so a timer that ignored the time scale
  // would have ended by now.
  world.StepSeconds(20);
  // The time scale is static state, so it has to go back to 1 for the frames below to count.
  engine::Time::SetTimeScale(1);
  for (Made& guest : guests) EXPECT_TRUE(guest.stay->InteractionStarted());

  std::vector<int> endFrames(guests.size(), -1);
  std::vector<DiscoverableObject*> floors;
  // Remembered now because each visitor's floor attribute is empty once its stay ends.
  for (Made& guest : guests) floors.push_back(FloorOf(*guest.visitor));
  // 960 frames at 60 a second make 16 seconds, one more than the longest stay. An entry still at
  // -1 afterwards means that stay never ended, and it fails the comparison below.
  for (int frame = 1; frame <= 16 * 60; ++frame) {
    world.Step();
    for (std::size_t i = 0; i < guests.size(); ++i)
      if (endFrames[i] < 0 && !floors[i]->ContainAttribute<EffectsTag, OccupiedEffectAttribute>()) endFrames[i] = frame;
  }
  for (std::size_t i = 0; i < guests.size(); ++i) {
    // Allows one and a half frames, since a stay can only end on a whole frame. A length of 12.34
    // seconds is 740.4 frames; ending on frame 741 gives 12.35, well within 0.025.
    EXPECT_NEAR(endFrames[i] / 60.0f, lengths[i], 1.5f / 60.0f);
    VisitorUnit& visitor = *guests[i].visitor;
    EXPECT_EQ(FloorOf(visitor), nullptr);
    EXPECT_EQ(HotelOf(visitor), nullptr);
    EXPECT_TRUE((visitor.ContainAttribute<EffectsTag, CompletedEffectAttribute>()));
    EXPECT_FALSE(guests[i].stay->InteractionStarted());
    ExpectAt(Destination(visitor), world.LeavePoint().Position());
  }
  EXPECT_TRUE(hotel->Visitors().empty());
}

// Queued visitors and those on their way out pass through the hotel's trigger.
TEST_F(Visitors, AVisitorWithoutAFloorStartsNoStay) {
  Build(1);
  Inside();
  Made queued = MakeVisitor();
  queued.visitor->Initialize(*hotel);
  ASSERT_EQ(FloorOf(*queued.visitor), nullptr);
  queued.stay->Interplay(*hotel);
  EXPECT_FALSE(queued.stay->InteractionStarted());
  // The guest inside never began a stay, so an occupied floor here could only come from the queued
  // visitor.
  EXPECT_FALSE((HotelWorld::Floor(*hotel, 0).ContainAttribute<EffectsTag, OccupiedEffectAttribute>()));
}

// ---------------------------------------------------------------- the payment

TEST_F(Visitors, EachStayIsPaidOnceWithEightTenthsToSixFifthsOfTheFloorsReward) {
  Build(8);
  std::vector<Made> guests;
  for (int i = 0; i < 8; ++i) guests.push_back(Inside());
  for (Made& guest : guests) guest.stay->Interplay(*hotel);
  // Leaving the trigger during the stay pays nothing.
  for (Made& guest : guests) guest.stay->Break(*hotel);
  world.StepSeconds(1);
  EXPECT_TRUE(Pickups().empty());
  // Together with the second above this makes 16 seconds, past the longest stay, so every guest
  // has finished before leaving the trigger.
  world.StepSeconds(15);
  // On the way out each leaves the trigger, comes back through it and leaves again.
  for (Made& guest : guests) {
    // This first exit after the stay starts the payment delay. The re-entry finds no floor and
    // starts no stay, and the second exit must not pay again.
    guest.stay->Break(*hotel);
    guest.stay->Interplay(*hotel);
    EXPECT_FALSE(guest.stay->InteractionStarted());
    guest.stay->Break(*hotel);
  }
  world.StepSeconds(0.4f);
  EXPECT_TRUE(Pickups().empty()) << "the payment waits half a second";
  // Brings the wait to 0.6 seconds, just past the half second.
  world.StepSeconds(0.2f);
  std::vector<CollectableItemContainer*> pickups = Pickups();
  ASSERT_EQ(pickups.size(), 8u);
  for (CollectableItemContainer* pickup : pickups) {
    // The floor's reward is 10, so eight tenths to six fifths gives 8 to 12.
    EXPECT_GE(pickup->Reward().Amount(), 8);
    EXPECT_LE(pickup->Reward().Amount(), 12);
    EXPECT_EQ(pickup->Reward().ItemDataId(), "Bricks");
    EXPECT_EQ(pickup->Reward().ItemContainerId(), "Wallet");
  }
  EXPECT_EQ(hotel->PaidVisitorsAmount(), 8);
  // Long enough for a second payment from the repeated exit to show up, if there were one.
  world.StepSeconds(2);
  EXPECT_EQ(Pickups().size(), 8u);
}

TEST_F(Visitors, APaymentWithoutItsItemOrItsModelIsLoggedAndDropsNothing) {
  struct Case {
    const char* item;
    const char* log;
  } cases[] = {{"Gold", "Item not found!"}, {"Plain", "Cannot present item instance!"}};
  Build(2);
  for (const Case& c : cases) {
    Made guest = Inside();
    // Replaces only this visitor's copy; the floor keeps its own reward for the next guest.
    guest.visitor->GetAttribute<ParametersTag, economy::RewardAttribute>()->SetValue(
        std::make_shared<economy::ItemReward>("Wallet", c.item, 10));
    guest.stay->Interplay(*hotel);
    world.StepSeconds(15.1f);
    // Capturing starts after the stay has ended, so the message has to come from the payment.
    engine::LogCapture log;
    guest.stay->Break(*hotel);
    world.StepSeconds(0.6f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.log)) << c.item;
    EXPECT_TRUE(Pickups().empty()) << c.item;
  }
  // A payment that drops nothing does not count as a paid visitor either.
  EXPECT_EQ(hotel->PaidVisitorsAmount(), 0);
}

// ---------------------------------------------------------------- riding

TEST(VisitorRiding, WhileRidingTheListedHandlersObjectsAndTheAgentAreOff) {
  Folder folder("riding");
  Level level(folder);
  GameObject* object = level.Make("Visitor");
  auto* visitor = object->AddComponent<VisitorUnit>();
  auto* agent = object->AddComponent<engine::NavMeshAgent>();
  auto* walking = object->AddComponent<units::NavigationDestinationAttributeHandler>();
  GameObject* shadow = level.Make("Shadow", &object->GetTransform());
  auto* riding = object->AddComponent<VisitorDrivingAttributeHandler>();
  riding->SetAttributable(Ref<fundamentals::IAttributable>(visitor));
  riding->_agent = Ref<engine::NavMeshAgent>(agent);
  // The riding handler is not in its own list, so it stays on to notice the effect being removed.
  riding->_handlersToDisable = {Ref<fundamentals::AbstractHandler>(walking)};
  riding->_objectsToDisable = {Ref<GameObject>(shadow)};
  level.Activate(*object);

  visitor->AddAttribute<EffectsTag, DrivingEffectAttribute>();
  // No step in between: the switch happens as the effect is added, and is undone the same way on
  // removal.
  EXPECT_FALSE(walking->IsActive());
  EXPECT_FALSE(shadow->ActiveSelf());
  EXPECT_FALSE(agent->Enabled());
  visitor->RemoveAttribute<EffectsTag, DrivingEffectAttribute>();
  EXPECT_TRUE(walking->IsActive());
  EXPECT_TRUE(shadow->ActiveSelf());
  EXPECT_TRUE(agent->Enabled());
}

}  // namespace
