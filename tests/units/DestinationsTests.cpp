// Destinations, pooled markers and the player's arrow, over the real asset pipeline:
// the registry, SetPointerTarget, the pointer behaviours and the arrow controller.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "fundamentals/services/DataManagerInstaller.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManagerInstaller.h"
#include "units/RegisterTypes.h"
#include "units/destinations/DestinationTargets.h"
#include "units/destinations/DestinationsManager.h"
#include "units/destinations/DestinationsManagerInstaller.h"
#include "units/destinations/PlayerDestinationPointerController.h"
#include "units/destinations/PointerBehaviours.h"
#include "units/units/Unit.h"

using namespace units;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
namespace math = engine::math;

namespace {

// Runs the destinations manager in a container with real asset loading and checks which pointers
// are listed, where they sit and what they aim at. A pointer request is a task: a test makes it,
// steps the world until the instance has come and then looks, whereas a reset works at once and
// returns the instance to its pool. The player's controller listens to the same manager and
// answers a new marker by requesting an arrow, so the arrow comes some frames after the marker.
// Step counts therefore leave room for both requests.
class NoImplementor : public fundamentals::IImplementor {
 public:
  // Finds nothing; the pointer behaviours tested here get their destination from their own fields.
  Ref<engine::Object> FindObject(const std::string&) override { return {}; }
};

// The macro has to expand to a string literal, because it is joined to the folder name at compile
// time.
engine::WorldSettings TestAssets() {
  engine::WorldSettings settings;
  settings.assetsRoot = GAME_TEST_DATA_DIR "/assets";
  return settings;
}

// The destinations manager over the asset pipeline, as the game scope builds it, with
// markers and arrows from test templates ("Pointers/Marker", "Pointers/Arrow").
class DestinationsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { units::RegisterTypes(); }

  void SetUp() override {
    using Contract = DestinationsConfig::Contract;
    // Contracts are filed by the concrete pointer type, while both templates are referenced as the
    // common base type. The type in a SetPointerTarget call thus decides which template is used.
    config = std::make_unique<DestinationsConfig>();
    config->SetContract(typeid(ObjectDestinationPointer),
                        std::make_shared<Contract>(fundamentals::ComponentReference<DestinationPointer>("Pointers/Marker")));
    config->SetContract(typeid(PlayerDirectionPointer),
                        std::make_shared<Contract>(fundamentals::ComponentReference<DestinationPointer>("Pointers/Arrow")));
    engine::di::ContainerBuilder builder;
    // Filled before Install, which hands the installer's settings to the builder.
    services._assetsProviders = {std::make_shared<frame::AddressableInstantiateProvider>()};
    services.Install(builder);
    frame::AssetsManagerInstaller().Install(builder);
    fundamentals::EventsManagerInstaller().Install(builder);
    fundamentals::DataManagerInstaller().Install(builder);
    DestinationsManagerInstaller installer;
    installer._destinationsConfig = Ref<DestinationsConfig>(config.get());
    installer.Install(builder);
    scope = builder.Build();
    // The installer itself takes injected members, and that is possible only once the container
    // exists.
    scope->Inject(services);
    manager = scope->Resolve<DestinationsManager>();
    events = scope->Resolve<fundamentals::EventsManager>();
    data = scope->Resolve<fundamentals::DataManager>();
    // Records markers and arrows alike, so a test with a player has to expect both in the list.
    manager->OnDestinationSet += [this](DestinationPointer* pointer) { set.push_back(pointer); };
  }
  // Disposes the scope while the world, the config and the other members still exist.
  void TearDown() override { scope->Dispose(); }

  GameObject* Place(const std::string& name, Vector3 position) {
    GameObject* object = world.CreateObject(name);
    object->GetTransform().SetPosition(position);
    return object;
  }
  // A component injected before it is first enabled, as a scene scope does.
  template <class T>
  T& Injected(const std::string& name, Vector3 position = Vector3(0.0f)) {
    // Returns the component on an inactive object, so that the caller can fill its fields first
    // and then call Enable. Only the latest object is remembered, so Enable has to come before the
    // next Injected call.
    GameObject* object = Place(name, position);
    object->SetActive(false);
    T* component = object->AddComponent<T>();
    lastObject = object;
    return *component;
  }
  void Enable() {
    // Injection comes first because activating the object runs the component's enable step, which
    // may already need the manager.
    scope->InjectGameObject(*lastObject);
    lastObject->SetActive(true);
  }
  // The player unit, published as the player's controller does, with the arrow
  // controller on it.
  PlayerDestinationPointerController& Player(Vector3 position = Vector3(0.0f)) {
    GameObject* object = Place("Player", position);
    object->SetActive(false);
    Unit* unit = object->AddComponent<Unit>();
    // Published before the controller is injected, so that the controller finds its unit from the
    // start.
    data->SetData<Unit>("PlayerUnit", Ref<engine::Trackable>(unit));
    auto* controller = object->AddComponent<PlayerDestinationPointerController>();
    scope->InjectGameObject(*object);
    object->SetActive(true);
    return *controller;
  }
  template <class T>
  Ref<T> Await(engine::Task<Ref<T>> task) {
    // Steps ten frames at most and none if the task is already done. A request passed in here has
    // to finish within that limit.
    for (int i = 0; i < 10 && !task.IsDone(); ++i) world.Step();
    return task.Result();
  }
  // Gives "none" for a missing pointer as well as for a missing target, so that callers can
  // compare names without checking for null.
  static std::string TargetName(const DestinationPointer* pointer) {
    const Transform* target = pointer ? pointer->Target() : nullptr;
    return target ? target->GetGameObject().Name() : "none";
  }

  // Comes first because the data files below are constructed from it, and because members are
  // destroyed in reverse order, which lets the world outlast the scope.
  engine::World world{TestAssets()};
  engine::DataFiles files{world};
  std::unique_ptr<DestinationsConfig> config;
  frame::AssetsServiceInstaller services;
  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<DestinationsManager> manager;
  std::shared_ptr<fundamentals::EventsManager> events;
  std::shared_ptr<fundamentals::DataManager> data;
  // In the order in which the pointers were placed. Entries stay after a reset, so this tells what
  // was ever shown, while the manager's own list tells what is shown now.
  std::vector<DestinationPointer*> set;
  GameObject* lastObject = nullptr;
  NoImplementor implementor;
};

// ---------------------------------------------------------------- the registry

class FakeDestination : public IDestination {
 public:
  // The manager keeps plain pointers to registered destinations, so a fake has to be unregistered
  // before it goes out of scope or not be used after that.
  FakeDestination(std::string key, Transform* target) : key_(std::move(key)), target_(target) {}
  Transform* GetDestinationTarget() const override { return target_.Get(); }
  const std::string& DestinationKey() const override { return key_; }

 private:
  std::string key_;
  Ref<Transform> target_;
};

TEST_F(DestinationsTest, TheFirstAndTheClosestDestinationWithTiesAndEmptyKeys) {
  FakeDestination north("Heap", &Place("North", {0, 0, 5})->GetTransform());
  FakeDestination south("Heap", &Place("South", {0, 0, -5})->GetTransform());
  FakeDestination east("Heap", &Place("East", {5, 0, 0})->GetTransform());
  FakeDestination unnamed("", &Place("Unnamed", {0, 0, 0})->GetTransform());
  // Neither a null destination nor one with an empty key is registered, and neither raises an
  // error.
  manager->RegisterDestination(nullptr);
  manager->RegisterDestination(&unnamed);
  for (FakeDestination* d : {&north, &south, &east}) manager->RegisterDestination(d);
  EXPECT_TRUE(manager->Destinations("").empty());
  manager->UnregisterDestination(&unnamed);  // nothing to remove

  struct Case {
    Vector3 from;
    const char* closest;
  };
  // Each "Heap" destination lies 5 from the origin. From (0, 9, -1) the squared distances are 97
  // to South, 107 to East and 117 to North; from (3, 0, 3) North and East are both at 13, and the
  // earlier registration wins.
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, "North"},  // a three-way tie: the first registered
                                         {{0, 9, -1}, "South"},
                                         {{4, 0, 1}, "East"},
                                         {{3, 0, 3}, "North"}}) {  // North and East tie
    Ref<Transform> at(&Place("From", c.from)->GetTransform());
    Ref<Transform> found = manager->GetClosestDestination("Heap", at);
    EXPECT_EQ(found ? found->GetGameObject().Name() : "none", c.closest) << c.from.x << "," << c.from.z;
  }
  EXPECT_FALSE(manager->GetClosestDestination("Nothing", Ref<Transform>(north.GetDestinationTarget())));

  // Listed twice when registered twice; unregistering takes the first occurrence, and
  // the key goes once its list is empty.
  manager->RegisterDestination(&north);
  manager->UnregisterDestination(&north);
  ASSERT_EQ(manager->Destinations("Heap").size(), 3u);
  EXPECT_EQ(manager->Destinations("Heap").front(), &south);
  for (FakeDestination* d : {&south, &east, &north}) manager->UnregisterDestination(d);
  EXPECT_TRUE(manager->Destinations("Heap").empty());
  // With no destination under the key the request still completes, with a null pointer, and raises
  // no event.
  Ref<ObjectDestinationPointer> none = Await(manager->SetPointerTarget<ObjectDestinationPointer>("Heap"));
  EXPECT_FALSE(none);
  EXPECT_TRUE(set.empty());
}

TEST_F(DestinationsTest, TargetsRegisterAFrameAfterEnablingAndOnlyTheStaticOneOnItsTargetMakesAMarker) {
  auto& plain = Injected<DestinationTarget>("Spot", {1, 0, 0});
  plain._destinationKey = "Spot";
  Enable();
  EXPECT_TRUE(manager->Destinations("Spot").empty()) << "never inside OnEnable";
  world.Step();
  ASSERT_EQ(manager->Destinations("Spot").size(), 1u);
  EXPECT_EQ(manager->Destinations("Spot")[0]->GetDestinationTarget(), &plain.GetTransform());
  EXPECT_EQ(manager->Destinations("Spot")[0]->DestinationKey(), "Spot");

  // Has a key but no target of its own. It registers like the others yet gets no marker.
  auto& bare = Injected<StaticDestinationTarget>("Bare");
  bare._destinationKey = "Heap";
  Enable();
  GameObject* anchor = Place("Anchor", {-6, 1.5f, 4});
  auto& marked = Injected<StaticDestinationTarget>("Heap");
  marked._destinationKey = "Heap";
  marked._destinationTarget = Ref<Transform>(&anchor->GetTransform());
  Enable();
  // One frame for the registration and the rest for the marker's instance to be made.
  world.StepFrames(3);
  EXPECT_EQ(manager->Destinations("Heap").size(), 2u);
  ASSERT_EQ(set.size(), 1u) << "no marker without a serialized target";
  ObjectDestinationPointer* marker = marked.PointerInstance();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetTransform().Parent(), &anchor->GetTransform());

  // Upright whatever its target's rotation.
  anchor->GetTransform().SetEulerAngles({0, 90, 30});
  world.Step();
  EXPECT_LT(math::Angle(marker->GetTransform().Rotation(), math::Identity), 0.01f);

  // One target loses its object and the other only its component. Either way it has to be
  // unregistered at once, as no step follows before the checks.
  marked.GetGameObject().SetActive(false);
  plain.SetEnabled(false);
  EXPECT_TRUE(manager->Pointers().empty());
  EXPECT_FALSE(marker->GetGameObject().ActiveSelf()) << "back in its pool";
  EXPECT_EQ(marker->GetTransform().Parent(), nullptr);
  // What is left is the target without a marker, which is still enabled.
  EXPECT_EQ(manager->Destinations("Heap").size(), 1u);
  EXPECT_TRUE(manager->Destinations("Spot").empty());
}

// Disabled and enabled again before its first marker came: one marker, and none once
// it is disabled.
TEST_F(DestinationsTest, AStaticTargetEnabledTwiceWhileItsMarkerComesShowsOneMarker) {
  GameObject* anchor = Place("Anchor", {-6, 1.5f, 4});
  auto& marked = Injected<StaticDestinationTarget>("Heap");
  marked._destinationKey = "Heap";
  marked._destinationTarget = Ref<Transform>(&anchor->GetTransform());
  Enable();
  // Off and on again within one frame, while the first request may still be under way. Two
  // requests that both ended in a marker would leave two in the list.
  marked.GetGameObject().SetActive(false);
  marked.GetGameObject().SetActive(true);
  world.StepFrames(5);
  EXPECT_EQ(manager->Pointers().size(), 1u);
  ASSERT_NE(marked.PointerInstance(), nullptr);
  marked.GetGameObject().SetActive(false);
  EXPECT_TRUE(manager->Pointers().empty());
}

// ---------------------------------------------------------------- SetPointerTarget

TEST_F(DestinationsTest, ASetHandlerSeesThePointerPlacedAndListedAndMissingPiecesGiveNullQuietly) {
  GameObject* target = Place("Target", {2, 0, 3});
  // Shows that the handler ran at all. A failing ASSERT inside the lambda leaves just the lambda,
  // and a handler that was never called would fail nothing.
  bool seen = false;
  manager->OnDestinationSet += [&](DestinationPointer* pointer) {
    seen = true;
    EXPECT_EQ(pointer->Target(), &target->GetTransform());
    EXPECT_EQ(pointer->GetTransform().Parent(), &target->GetTransform());
    // The pointer is already in the list when the event is raised, so a handler may look it up or
    // reset it.
    ASSERT_EQ(manager->Pointers().size(), 1u);
    EXPECT_EQ(manager->Pointers()[0].Get(), pointer);
  };
  Ref<ObjectDestinationPointer> marker =
      Await(manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&target->GetTransform())));
  ASSERT_TRUE(marker);
  EXPECT_TRUE(seen);
  EXPECT_EQ(marker->GetTransform().Position(), Vector3(2, 0, 3));

  manager->ResetPointerTarget(marker.Get());
  manager->ResetPointerTarget(marker.Get());  // not listed any more: nothing
  EXPECT_TRUE(manager->Pointers().empty());
  EXPECT_EQ(marker->Target(), nullptr);

  set.clear();
  // This is the text under which SetContract filed the marker's contract. Erasing it leaves the
  // arrow's contract in place.
  config->_elementsContracts.erase("Implementations.Units.ObjectDestinationPointer, Units");
  EXPECT_FALSE(Await(manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&target->GetTransform()))));
  // The arrow still has its contract, so the null result here comes from the missing target alone.
  EXPECT_FALSE(Await(manager->SetPointerTarget<PlayerDirectionPointer>(Ref<Transform>())));
  EXPECT_TRUE(set.empty());
}

TEST_F(DestinationsTest, ATargetGoneDuringTheRequestGetsNoMarkerAndThePooledOneIsReleased) {
  GameObject* target = Place("Target", {1, 0, 0});
  engine::Task<Ref<ObjectDestinationPointer>> request =
      manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&target->GetTransform()));
  // The request has started but its instance has not arrived, so the manager has to look at the
  // target again afterwards.
  engine::Object::Destroy(target);
  // Await takes the task by value, and a task is handed over by moving it.
  EXPECT_FALSE(Await(std::move(request)));
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(manager->Pointers().empty());

  // The instance made for it went back to its pool: the next request reuses it.
  GameObject* other = Place("Other", {0, 0, 0});
  Ref<ObjectDestinationPointer> first =
      Await(manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&other->GetTransform())));
  manager->ResetPointerTarget(first.Get());
  Ref<ObjectDestinationPointer> again =
      Await(manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&other->GetTransform())));
  // Equal addresses show that the second request took the instance out of the pool instead of
  // making another.
  EXPECT_EQ(first.Get(), again.Get());
  // Counts instances without a parent. Pooled ones are roots of their scene, while the marker in
  // use hangs under its target and is left out.
  int pooled = 0;
  for (engine::Scene* scene : world.Scenes())
    for (GameObject* root : scene->RootObjects()) pooled += root->GetComponent<ObjectDestinationPointer>() ? 1 : 0;
  EXPECT_LE(pooled, 1) << "one instance was made for the gone target and given back";
}

// ---------------------------------------------------------------- pointer behaviours

TEST_F(DestinationsTest, APointingTimeShowsTheMarkerThatLongAndInterruptRemovesItAtOnce) {
  auto& delivery = Injected<DestinationTarget>("Delivery", {6, 0, 4});
  delivery._destinationKey = "Delivery";
  Enable();
  world.Step();
  SetPointerToDestinationBehaviour behaviour;
  behaviour._destinationKey = "Delivery";
  behaviour._pointingTime = 2;
  scope->Inject(behaviour);

  behaviour.Perform(implementor);
  // The 2 s run from Perform and include the frames the marker needs to arrive: it is still shown
  // at 1.9 s and gone at 2.1 s.
  world.StepSeconds(1.9);
  ASSERT_NE(behaviour.Pointer(), nullptr);
  EXPECT_EQ(TargetName(behaviour.Pointer()), "Delivery");
  world.StepSeconds(0.2);
  EXPECT_EQ(behaviour.Pointer(), nullptr);
  EXPECT_TRUE(manager->Pointers().empty());

  // Interrupted after 1 s: gone at once. The pool hands the same object to the next
  // perform, and the first perform's timer must not take it away.
  behaviour.Perform(implementor);
  // Measured from the first perform, the interrupt and the second perform come at 1 s. The checks
  // fall at 1.5 s, at 2.5 s, past the first timer, and at 3.1 s, past the second one, which ends
  // at 3 s.
  world.StepSeconds(1);
  ObjectDestinationPointer* first = behaviour.Pointer();
  ASSERT_NE(first, nullptr);
  behaviour.Interrupt(implementor);
  EXPECT_TRUE(manager->Pointers().empty());
  behaviour.Perform(implementor);
  world.StepSeconds(0.5);
  // Because the address is the same, a timer that compared only pointers would take the new marker
  // for its own and remove it.
  EXPECT_EQ(behaviour.Pointer(), first) << "pooled: the same object again";
  world.StepSeconds(1);  // the first perform's 2 s are up
  EXPECT_EQ(behaviour.Pointer(), first);
  EXPECT_EQ(manager->Pointers().size(), 1u);
  world.StepSeconds(0.6);  // the second perform's
  EXPECT_EQ(behaviour.Pointer(), nullptr);
  EXPECT_TRUE(manager->Pointers().empty());
}

// Interrupted before its marker came (the first marker is made, not pooled): the
// marker that comes later is not shown.
TEST_F(DestinationsTest, AMarkerArrivingAfterTheInterruptIsNotShown) {
  GameObject* a = Place("A", {1, 0, 0});
  SetPointerToTransformBehaviour behaviour;
  behaviour._destinationTarget = Ref<Transform>(&a->GetTransform());
  scope->Inject(behaviour);
  behaviour.Perform(implementor);
  // No step lies between the two calls, so the interrupt comes while there is no marker to remove.
  // It has to cancel the request itself.
  behaviour.Interrupt(implementor);
  // Long enough for the instance to arrive, so that an empty list means it was turned away and is
  // not simply late.
  world.StepFrames(5);
  EXPECT_EQ(behaviour.Pointer(), nullptr);
  EXPECT_TRUE(manager->Pointers().empty());
  // A perform after the interrupt shows its marker as usual.
  behaviour.Perform(implementor);
  world.StepFrames(5);
  EXPECT_NE(behaviour.Pointer(), nullptr);
  EXPECT_EQ(manager->Pointers().size(), 1u);
}

TEST_F(DestinationsTest, ASecondPerformReplacesTheFirstMarkerAndKeepsItsOwnTime) {
  GameObject* a = Place("A", {1, 0, 0});
  struct Case {
    float pointingTime;
  };
  // The same steps with a time limit and with 0, which sets none: that marker stays until it is
  // replaced or interrupted.
  for (Case c : std::vector<Case>{{2.0f}, {0.0f}}) {
    SetPointerToTransformBehaviour behaviour;
    behaviour._destinationTarget = Ref<Transform>(&a->GetTransform());
    behaviour._pointingTime = c.pointingTime;
    scope->Inject(behaviour);
    behaviour.Perform(implementor);
    world.StepSeconds(1);
    behaviour.Perform(implementor);  // within the first perform's time
    world.StepSeconds(0.5);
    // Two listed pointers here would mean that the first marker had lost its owner, and nothing
    // would remove it later.
    ASSERT_EQ(manager->Pointers().size(), 1u) << "the first marker is not stranded, time " << c.pointingTime;
    ObjectDestinationPointer* second = behaviour.Pointer();
    ASSERT_NE(second, nullptr);
    world.StepSeconds(0.6);  // past the first perform's 2 s
    EXPECT_EQ(behaviour.Pointer(), second) << "time " << c.pointingTime;
    EXPECT_EQ(manager->Pointers().size(), 1u);
    behaviour.Interrupt(implementor);
    EXPECT_TRUE(manager->Pointers().empty());
    // Goes on past 3 s, when the second perform's time would have been up, before the behaviour is
    // destroyed at the end of the pass.
    world.StepSeconds(2);
  }
}

TEST_F(DestinationsTest, TheLevelUnloadResetsEveryMarkerAndTheArrowAndTheControllerFollowsNothing) {
  PlayerDestinationPointerController& controller = Player();
  GameObject* a = Place("A", {5, 0, 0});
  GameObject* b = Place("B", {0, 0, 5});
  SetPointerToTransformBehaviour first, second;
  first._destinationTarget = Ref<Transform>(&a->GetTransform());
  second._destinationTarget = Ref<Transform>(&b->GetTransform());
  scope->Inject(first);
  scope->Inject(second);
  first.Perform(implementor);
  second.Perform(implementor);
  // Long enough for the markers to come and for the arrow that is requested after them.
  world.StepFrames(8);
  ASSERT_NE(controller.PlayerPointer(), nullptr);
  // Two markers and one arrow: the controller has a single arrow, however many markers are shown.
  EXPECT_EQ(manager->Pointers().size(), 3u);

  events->Fire<fundamentals::LevelUnloadingEvent>();
  EXPECT_TRUE(manager->Pointers().empty());
  EXPECT_EQ(first.Pointer(), nullptr);
  EXPECT_EQ(second.Pointer(), nullptr);
  // The pointers are reset inside Fire, but the controller notices the loss in its own frame
  // check, so it is read after stepping.
  world.StepFrames(2);
  EXPECT_EQ(controller.PlayerPointer(), nullptr);
  EXPECT_EQ(controller.LastPointer(), nullptr);
}

// ---------------------------------------------------------------- the arrow

TEST_F(DestinationsTest, TheArrowEndsOnTheNewestMarkerAndGoesWithItWithoutFallingBack) {
  PlayerDestinationPointerController& controller = Player();
  world.StepFrames(4);  // the preloaded arrow is in its pool
  EXPECT_TRUE(manager->Pointers().empty());
  GameObject* a = Place("A", {10, 0, 0});
  GameObject* b = Place("B", {0, 0, 10});
  // Both requests are made before any step, so the second marker arrives while the controller may
  // still be handling the first. The tasks are kept because their results are reset later.
  auto older = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&a->GetTransform()));
  auto newer = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&b->GetTransform()));
  std::vector<std::string> aimedAt;
  // Notes the target's name at the moment the arrow is placed, since the same arrow is moved on
  // afterwards and would then show just the last one.
  manager->OnDestinationSet += [&](DestinationPointer* pointer) {
    if (dynamic_cast<PlayerDirectionPointer*>(pointer)) aimedAt.push_back(TargetName(pointer));
  };
  world.StepFrames(10);
  // Both names in order: the marker that came during the first take-over was neither lost nor put
  // ahead of it.
  EXPECT_EQ(aimedAt, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(TargetName(controller.PlayerPointer()), "B");
  PlayerDirectionPointer* arrow = controller.PlayerPointer();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetTransform().Parent(), &controller.GetTransform()) << "on the player, not the target";

  // The arrow has moved on to B, so removing the marker at A must leave it where it is.
  manager->ResetPointerTarget(older.Result().Get());  // no longer followed
  world.StepFrames(3);
  EXPECT_EQ(controller.PlayerPointer(), arrow);
  manager->ResetPointerTarget(newer.Result().Get());
  EXPECT_EQ(controller.PlayerPointer(), arrow) << "removed at the next frame's check";
  world.Step();
  EXPECT_EQ(controller.PlayerPointer(), nullptr);
  EXPECT_EQ(controller.LastPointer(), nullptr);

  // An older marker still shown is not followed again.
  auto third = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&a->GetTransform()));
  auto fourth = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&b->GetTransform()));
  world.StepFrames(10);
  manager->ResetPointerTarget(fourth.Result().Get());
  world.StepFrames(3);
  EXPECT_EQ(controller.PlayerPointer(), nullptr);
  EXPECT_EQ(manager->Pointers().size(), 1u) << "the third marker stays, without the arrow";
}

TEST_F(DestinationsTest, TheArrowTurnsAndScalesByDistanceAndAPooledOneResetMidTweenComesBackClean) {
  PlayerDestinationPointerController& controller = Player();
  // Ten units up and 8 ahead. Seen horizontally that is straight forward, which the direction
  // check below relies on.
  GameObject* target = Place("Target", {0, 10, 8});
  world.StepFrames(4);
  auto marker = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&target->GetTransform()));
  // Covers the marker, the arrow requested after it and the arrow's scaling in, so its full size
  // can be compared exactly.
  world.StepFrames(30);
  PlayerDirectionPointer* arrow = controller.PlayerPointer();
  ASSERT_NE(arrow, nullptr);
  Transform& container = *arrow->_container;
  EXPECT_EQ(container.LocalScale(), Vector3(1.0f));
  EXPECT_TRUE(arrow->IsShown());
  // Horizontal direction, whatever the height of the target.
  EXPECT_LT(glm::length(arrow->GetTransform().Forward() - math::Forward), 1e-4f);

  // Closer than 3 in 3-D: it scales out; the height alone keeps it shown.
  target->GetTransform().SetPosition({2, 0, 0});
  world.Step();
  EXPECT_FALSE(arrow->IsShown());
  // Even while it scales out, the arrow keeps turning towards its target.
  EXPECT_LT(glm::length(arrow->GetTransform().Forward() - math::Right), 1e-4f);
  // The horizontal distance is still 2, but in three dimensions it is the root of 4 + 8.41, about
  // 3.52, which is above 3. The arrow comes back on.
  target->GetTransform().SetPosition({2, 2.9f, 0});
  world.StepFrames(5);
  EXPECT_TRUE(arrow->IsShown());
  world.StepFrames(20);
  EXPECT_EQ(container.LocalScale(), Vector3(1.0f));

  // Reset mid-way through its scale-out, then reused from the pool: it ends shown.
  arrow->Deactivate();
  world.StepFrames(5);
  manager->ResetPointerTarget(marker.Result().Get());
  world.StepFrames(2);
  ASSERT_EQ(controller.PlayerPointer(), nullptr);
  // Shows that the reset really caught the tween part way. At 0 or 1 the reuse below would say
  // nothing about a leftover scale.
  float midway = container.LocalScale().x;
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 1.0f);
  // At a distance of 8, well beyond 3, so the reused arrow is expected at full size.
  target->GetTransform().SetPosition({0, 0, 8});
  auto again = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&target->GetTransform()));
  world.StepFrames(30);
  ASSERT_EQ(controller.PlayerPointer(), arrow) << "the pooled arrow is reused";
  EXPECT_EQ(container.LocalScale(), Vector3(1.0f));
  // The trip through the pool took the arrow off the player, so its parent and its local position
  // both have to be set again.
  EXPECT_EQ(arrow->GetTransform().Parent(), &controller.GetTransform());
  EXPECT_EQ(arrow->GetTransform().LocalPosition(), Vector3(0.0f));
}

TEST_F(DestinationsTest, AFailedTakeOverDoesNotHoldBackTheNextMarker) {
  // Replaced before the player is created, because the controller already asks for its arrow when
  // it starts.
  config->SetContract(typeid(PlayerDirectionPointer),
                      std::make_shared<DestinationsConfig::Contract>(
                          fundamentals::ComponentReference<DestinationPointer>("Pointers/Missing")));
  engine::LogCapture log;
  PlayerDestinationPointerController& controller = Player();
  GameObject* a = Place("A", {5, 0, 0});
  auto marker = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&a->GetTransform()));
  world.StepFrames(8);
  // The flag has to be cleared on failure as well. Left set, it would keep the next marker waiting
  // for a take-over that never ends.
  EXPECT_FALSE(controller.IsHandlingDestination());
  // The marker counts as the last one followed although no arrow came for it.
  EXPECT_EQ(controller.LastPointer(), marker.Result().Get());

  // With the arrow's template back, the next marker gets its arrow.
  config->SetContract(typeid(PlayerDirectionPointer),
                      std::make_shared<DestinationsConfig::Contract>(
                          fundamentals::ComponentReference<DestinationPointer>("Pointers/Arrow")));
  // The same target but a new marker, so the controller's last pointer has to move on to it.
  auto next = manager->SetPointerTarget<ObjectDestinationPointer>(Ref<Transform>(&a->GetTransform()));
  world.StepFrames(8);
  EXPECT_NE(controller.PlayerPointer(), nullptr);
  EXPECT_EQ(controller.LastPointer(), next.Result().Get());
}

}  // namespace
