// The construction elevator: boarding by dwelling, the ride, the cabin box, its
// retirement once the hotel is built, its rider at a level change, and the reaction
// that lifts its top stop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GameplayTestSupport.h"
#include "economy/zones/InteractionZone.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/behaviours/Behaviours.h"
#include "gameplay/elevator/Elevator.h"
#include "gameplay/elevator/ElevatorBehaviours.h"
#include "gameplay/hotels/HotelAttributes.h"
#include "units/movement/DestinationHandlers.h"
#include "units/movement/MovementStrategies.h"

namespace {

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_LE(glm::length(actual - expected), 1e-3f)
      << actual.x << "," << actual.y << "," << actual.z << " vs " << expected.x << "," << expected.y << "," << expected.z;
}

// A shaft from the ground to 3 up, run in one second; a gate shown while the cabin
// moves; the zone 1 x 1 in a cabin box 3 x 3; the rider comes from the base scene.
struct Rig {
  Rig() {
    engine::World& world = level.World();
    base = &world.CreateScene("Base");
    levelScene = &world.CreateScene("Level1");
    world.SetActiveScene(*levelScene);

    GameObject* hotelObject = level.Make("Hotel");
    hotel = hotelObject->AddComponent<DiscoverableObject>();
    level.Activate(*hotelObject);

    shaft = level.Make("Shaft");
    start = &GameObject::Create("Start", &shaft->GetTransform())->GetTransform();
    end = &GameObject::Create("End", &shaft->GetTransform())->GetTransform();
    end->SetLocalPosition({0, 3, 0});
    cabin = GameObject::Create("Elevator", &shaft->GetTransform());
    auto* trigger = cabin->AddComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetCenter({0, 1, 0});
    trigger->SetSize({1, 2, 1});
    zone = cabin->AddComponent<economy::InteractionZone>();
    zone->startDelay = 0;
    zone->timeToTrigger = 0.1f;
    zone->mask = engine::LayerMask::Of({0});
    elevator = cabin->AddComponent<Elevator>();
    elevator->AddAttribute<VariablesTag, units::DestinationPointAttribute>();
    elevator->AddAttribute<CharacteristicsTag, units::MovementSpeedAttribute>(
        nullptr, std::make_shared<units::MovementSpeedAttribute>(1.0f, 0.0f, 0.0f));
    elevator->_interactionZone = Ref<economy::InteractionZone>(zone);
    elevator->_hotelDiscoverable = Ref<DiscoverableObject>(hotel);
    elevator->_startPoint = Ref<Transform>(start);
    elevator->_endPoint = Ref<Transform>(end);
    elevator->_bounds.center = {0, 1, 0};
    elevator->_bounds.size = {3, 2, 3};
    auto* mover = cabin->AddComponent<units::ElevatorDestinationAttributeHandler>();
    mover->SetAttributable(Ref<fundamentals::IAttributable>(elevator));
    mover->SetMovementBehaviour(std::make_shared<units::TransformMovement>(Ref<Transform>(&cabin->GetTransform())));
    mover->SetShaft(Ref<Transform>(start), Ref<Transform>(end));
    mover->SetStopDistance(0.01f);
    gate = GameObject::Create("Gate", &cabin->GetTransform());
    gate->SetActive(false);
    states = cabin->AddComponent<ElevatorHandleMovingAttribute>();
    states->SetAttributable(Ref<fundamentals::IAttributable>(elevator));
    states->_bottomPoint = Ref<Transform>(start);
    states->_movingBehaviour = std::make_shared<fundamentals::EnableBehaviour>(fundamentals::GameObjectList{Ref<GameObject>(gate)});
    states->_reachedTopBehaviour = std::make_shared<fundamentals::DisableBehaviour>(fundamentals::GameObjectList{Ref<GameObject>(gate)});
    states->_reachedBottomBehaviour = std::make_shared<fundamentals::DisableBehaviour>(fundamentals::GameObjectList{Ref<GameObject>(gate)});

    rider = world.CreateObject("Player", nullptr, base);
    rider->GetTransform().SetPosition({10, 0, 0});
    rider->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    rider->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  }

  void Build() {
    level.Activate(*shaft);
    level.World().Step();
  }
  Vector3 CabinAt() const { return cabin->GetTransform().Position(); }
  // The rider stands at `offset` from the cabin.
  void StandAt(const Vector3& offset) {
    rider->GetTransform().SetPosition(CabinAt() + offset);
    level.World().StepFrames(3);
  }
  // Into the zone; the dwell boards it.
  void Board() {
    StandAt({0, 0.5f, 0});
    level.StepUntil([&] { return elevator->Rider() != nullptr; }, 60);
    ASSERT_EQ(elevator->Rider(), rider);
  }
  void Arrive() {
    level.StepUntil([&] { return elevator->IsMoving(); }, 10);
    level.StepUntil([&] { return !elevator->IsMoving(); }, 200);
  }
  void ExpectOff() {
    EXPECT_EQ(elevator->Rider(), nullptr);
    EXPECT_EQ(rider->GetTransform().Parent(), nullptr);
    EXPECT_EQ(rider->GetScene(), base) << "back in the scene it came from";
    EXPECT_TRUE(rider->ActiveInHierarchy());
  }
  bool Retired() { return !cabin->ActiveInHierarchy() && elevator->IsCompleted(); }

  Folder folder{"elevator"};
  Level level{folder};
  engine::Scene* base;
  engine::Scene* levelScene;
  DiscoverableObject* hotel;
  GameObject* shaft;
  Transform* start;
  Transform* end;
  GameObject* cabin;
  GameObject* gate;
  economy::InteractionZone* zone;
  Elevator* elevator;
  ElevatorHandleMovingAttribute* states;
  GameObject* rider;
};

// Each dwell sends the cabin to the other stop with the rider aboard (in the level's
// scene while it rides); a dwell while it moves changes nothing; the gate is up while
// it moves; leaving while it stands lets the rider off into its own scene, so it
// outlives the level.
TEST(ElevatorTest, EachDwellSendsTheCabinToTheOtherStopWithItsRider) {
  Rig rig;
  rig.Build();
  rig.Board();
  EXPECT_EQ(rig.rider->GetTransform().Parent(), &rig.cabin->GetTransform());
  EXPECT_EQ(rig.rider->GetScene(), rig.levelScene);
  rig.level.StepUntil([&] { return rig.elevator->IsMoving(); }, 10);
  EXPECT_TRUE(rig.gate->ActiveSelf());
  rig.zone->Interact();  // a dwell while moving
  EXPECT_FALSE(rig.elevator->HeadsToStart());
  rig.Arrive();
  ExpectNear(rig.CabinAt(), rig.end->Position());
  ExpectNear(rig.rider->GetTransform().Position(), rig.end->Position() + Vector3(0, 0.5f, 0));
  EXPECT_FALSE(rig.gate->ActiveSelf());
  EXPECT_EQ(rig.states->LastBehaviour(), rig.states->_reachedTopBehaviour);

  rig.StandAt({1.2f, 0.5f, 0});  // out of the zone, still in the cabin
  rig.ExpectOff();
  rig.Board();
  EXPECT_TRUE(rig.elevator->HeadsToStart());
  rig.Arrive();
  ExpectNear(rig.CabinAt(), rig.start->Position());
  EXPECT_EQ(rig.states->LastBehaviour(), rig.states->_reachedBottomBehaviour);
  rig.StandAt({5, 0, 0});
  rig.ExpectOff();
  EXPECT_TRUE(rig.cabin->ActiveInHierarchy()) << "the hotel is not built yet";

  // It rode and left: the level goes without it.
  const Ref<GameObject> alive(rig.rider);
  rig.level.World().UnloadScene(*rig.levelScene);
  rig.level.World().Step();
  EXPECT_TRUE(alive);
}

// Leaving the zone during a ride: outside the cabin box the rider is put back at its
// nearest point, inside it is left alone; it rides on either way.
TEST(ElevatorTest, ARiderLeavingTheZoneDuringARideIsKeptInTheCabinBox) {
  const struct {
    Vector3 offset, kept;
  } cases[] = {{{2.5f, 0.5f, -4}, {1.5f, 0.5f, -1.5f}}, {{1.2f, 0.5f, 0}, {1.2f, 0.5f, 0}}};
  for (const auto& c : cases) {
    Rig rig;
    rig.Build();
    rig.Board();
    rig.level.StepUntil([&] { return rig.elevator->IsMoving(); }, 10);
    rig.level.World().StepFrames(5);
    rig.rider->GetTransform().SetPosition(rig.CabinAt() + c.offset);
    rig.level.World().StepFrames(2);
    EXPECT_EQ(rig.elevator->Rider(), rig.rider);
    EXPECT_EQ(rig.rider->GetTransform().Parent(), &rig.cabin->GetTransform());
    ExpectNear(rig.rider->GetTransform().LocalPosition(), c.kept);
    EXPECT_TRUE(rig.rider->ActiveInHierarchy());
    rig.Arrive();
    ExpectNear(rig.rider->GetTransform().Position(), rig.end->Position() + c.kept);
  }
}

// The hotel built in each state of the cabin: it retires only standing empty at the
// bottom, at once or when the rider steps off there, never with its rider inside.
TEST(ElevatorTest, ItRetiresOnceTheHotelIsBuiltAndTheCabinStandsEmptyAtTheBottom) {
  enum class When { EmptyAtBottom, RiderAtBottom, RidingDown, AtTheTop, RidingUp };
  const struct {
    const char* name;
    When when;
  } cases[] = {{"empty at the bottom", When::EmptyAtBottom},
               {"rider standing at the bottom", When::RiderAtBottom},
               {"riding down", When::RidingDown},
               {"at the top", When::AtTheTop},
               {"riding up", When::RidingUp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Build();
    auto moving = [&] { rig.level.StepUntil([&] { return rig.elevator->IsMoving(); }, 10); };
    switch (c.when) {
      case When::EmptyAtBottom:
        rig.hotel->Discover();
        EXPECT_TRUE(rig.Retired());
        continue;
      case When::RiderAtBottom:
      case When::RidingDown:
        rig.Board();
        rig.Arrive();
        rig.StandAt({1.2f, 0.5f, 0});
        rig.Board();
        if (c.when == When::RidingDown)
          moving();
        else
          rig.Arrive();
        rig.hotel->Discover();
        EXPECT_FALSE(rig.Retired());
        if (c.when == When::RidingDown) rig.Arrive();
        break;
      case When::AtTheTop:
      case When::RidingUp:
        rig.Board();
        if (c.when == When::RidingUp)
          moving();
        else
          rig.Arrive();
        rig.hotel->Discover();
        EXPECT_FALSE(rig.Retired());
        if (c.when == When::RidingUp) rig.Arrive();
        rig.StandAt({1.2f, 0.5f, 0});  // off at the top: it stays
        EXPECT_FALSE(rig.Retired());
        rig.Board();
        rig.Arrive();
        break;
    }
    EXPECT_FALSE(rig.Retired()) << "its rider is still aboard";
    EXPECT_TRUE(rig.rider->ActiveInHierarchy());
    rig.StandAt({5, 0, 0});  // off at the bottom
    EXPECT_TRUE(rig.Retired());
    rig.ExpectOff();
  }
}

// A rider who leaves the zone during the ride but stays in the box rides on; once it has
// walked out of the box after the ride, the cabin standing at the bottom is empty.
TEST(ElevatorTest, ARiderWhoLeftTheZoneDuringTheRideAndWalkedOffDoesNotKeepItFromRetiring) {
  Rig rig;
  rig.Build();
  rig.Board();
  rig.Arrive();
  rig.StandAt({1.2f, 0.5f, 0});
  rig.ExpectOff();
  rig.Board();
  rig.level.StepUntil([&] { return rig.elevator->IsMoving(); }, 10);
  rig.rider->GetTransform().SetPosition(rig.CabinAt() + Vector3(1.2f, 0.5f, 0));
  rig.level.World().StepFrames(2);
  rig.Arrive();
  ExpectNear(rig.CabinAt(), rig.start->Position());
  rig.StandAt({5, 0, 0});  // no zone event: it left the zone during the ride
  rig.hotel->Discover();
  EXPECT_TRUE(rig.Retired());
  rig.ExpectOff();
}

TEST(ElevatorTest, AHotelBuiltBeforeTheElevatorIsEnabledDeactivatesIt) {
  Rig rig;
  rig.hotel->Discover();
  rig.Build();
  EXPECT_FALSE(rig.cabin->ActiveInHierarchy());
}

// The rider belongs to the level's scene while it rides: the elevator lets it off at
// the level change (and when it is disabled), so the rider outlives the level.
TEST(ElevatorTest, TheRiderIsLetOffAtALevelChangeOrWhenDisabledAndOutlivesTheLevel) {
  {
    Rig rig;
    rig.Build();
    rig.Board();
    rig.level.events->Fire(fundamentals::LevelUnloadingEvent());
    rig.ExpectOff();
    const Ref<GameObject> alive(rig.rider);
    rig.level.World().UnloadScene(*rig.levelScene);
    rig.level.World().Step();
    EXPECT_TRUE(alive);
  }
  Rig rig;
  rig.Build();
  rig.Board();
  rig.shaft->SetActive(false);
  rig.ExpectOff();
}

TEST(AppendElevatorToFloorTest, LiftsTheTopStopToTheBuiltFloorsTopKeepingItsGroundPosition) {
  Folder folder("append-elevator");
  Level level(folder);
  GameObject* floorObject = GameObject::Create("Floor");
  auto* floor = floorObject->AddComponent<DiscoverableObject>();
  auto* top = GameObject::Create("Top");
  top->GetTransform().SetPosition({1, 6, 2});
  floor->AddAttribute<PointsTag, fundamentals::TopPointAttribute>(
      nullptr, std::make_shared<fundamentals::TopPointAttribute>(Ref<Transform>(&top->GetTransform())));
  auto* endPoint = GameObject::Create("End");
  endPoint->GetTransform().SetPosition({5, 3, 7});
  AppendElevatorToFloor append;
  append._discoverable = Ref<DiscoverableObject>(floor);
  append._elevatorEndTransform = Ref<Transform>(&endPoint->GetTransform());
  append._positionOffset = {9, 0.5f, 9};
  struct : fundamentals::IImplementor {
    engine::Ref<engine::Object> FindObject(const std::string&) override { return {}; }
  } implementor;
  append.Perform(implementor);
  ExpectNear(endPoint->GetTransform().Position(), {5, 6.5f, 7});
  append.Interrupt(implementor);
  ExpectNear(endPoint->GetTransform().Position(), {5, 6.5f, 7});
}

}  // namespace
