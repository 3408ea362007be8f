// The object model and the frame loop: lifecycle order, lifetime, activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

// Drives a real World through its frames and compares what ran with what the object model
// promises. Probe components report each lifecycle call as "label.Event" to Trace, which appends
// it to the vector this pointer names, so one list shows the order across several objects.
// WorldTest aims the pointer at its own vector in SetUp and resets it in TearDown, while the
// TransformTest cases check results directly and leave it null. Objects come from static
// GameObject::Create calls that name no world, so each test has its World alive before it creates
// anything.
std::vector<std::string>* g_trace = nullptr;

void Trace(const std::string& s) {
  // Fixture members are destroyed after TearDown has reset the pointer, so a callback fired by the
  // dying world finds null here and is dropped.
  if (g_trace) g_trace->push_back(s);
}

class Probe : public Component {
 public:
  explicit Probe(std::string l = "p") : label(std::move(l)) {}
  std::string label;
  int updates = 0;

 protected:
  void Awake() override { Trace(label + ".Awake"); }
  void OnEnable() override { Trace(label + ".OnEnable"); }
  void Start() override { Trace(label + ".Start"); }
  void Update() override {
    ++updates;
    Trace(label + ".Update");
  }
  void LateUpdate() override { Trace(label + ".LateUpdate"); }
  void OnDisable() override { Trace(label + ".OnDisable"); }
  void OnDestroy() override { Trace(label + ".OnDestroy"); }
  void OnApplicationQuit() override { Trace(label + ".Quit"); }
};

// The returned pointer is only borrowed: it goes stale once the object is destroyed, so tests that
// destroy the object keep a Ref instead.
Probe* AddProbe(GameObject* o, const std::string& label) {
  return o->AddComponent<Probe>(label);
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  std::vector<std::string> trace;
  // Declared after trace, so it is destroyed first and the vector outlives any component that
  // might still write to it.
  World world;
};

TEST_F(WorldTest, ComponentAddedToLiveObjectAwakesAndEnablesAtOnceAndStartsBeforeFirstUpdate) {
  GameObject* o = GameObject::Create("a");
  AddProbe(o, "a");
  // Start is absent because it waits for the first Step; only Awake and OnEnable run inside
  // AddComponent.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(WorldTest, BatchInjectsThenAwakesAllThenEnablesAll) {
  world.BeginBatch();
  GameObject* a = GameObject::Create("a");
  AddProbe(a, "a");
  GameObject* b = GameObject::Create("b", &a->GetTransform());
  AddProbe(b, "b");
  EXPECT_TRUE(trace.empty());
  // The callback sees the whole batch before any Awake, which is where dependencies can be handed
  // over. A failed ASSERT leaves only this lambda, but "inject" would then be missing from the
  // list compared below.
  world.CommitBatch([&](const std::vector<GameObject*>& objects) {
    ASSERT_EQ(objects.size(), 2u);
    Trace("inject");
  });
  // Two full passes, parent before child: b is already awake when a is enabled.
  EXPECT_EQ(trace, (std::vector<std::string>{"inject", "a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
}

TEST_F(WorldTest, DeactivationDisablesChildrenSynchronouslyAndReactivationDoesNotAwakeAgain) {
  GameObject* a = GameObject::Create("a");
  AddProbe(a, "a");
  GameObject* b = GameObject::Create("b", &a->GetTransform());
  Probe* pb = AddProbe(b, "b");
  // Drops the Awake and OnEnable entries of the set-up, so the lists below hold only what the
  // switching causes.
  trace.clear();
  a->SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable", "b.OnDisable"}));
  // ActiveSelf is the object's own flag, while ActiveInHierarchy also takes in its parents: b is
  // off only because a is.
  EXPECT_FALSE(b->ActiveInHierarchy());
  EXPECT_TRUE(b->ActiveSelf());
  world.Step();
  // No frame ran before the deactivation, so a single update here would mean that an inactive
  // child was stepped.
  EXPECT_EQ(pb->updates, 0);
  trace.clear();
  a->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.OnEnable", "b.OnEnable"}));
}

TEST_F(WorldTest, InactiveObjectAwakesOnlyWhenFirstActivated) {
  GameObject* a = GameObject::Create("a");
  // Must come before AddProbe: on an active object the probe would awake as soon as it is added.
  a->SetActive(false);
  AddProbe(a, "a");
  EXPECT_TRUE(trace.empty());
  a->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(WorldTest, DisabledComponentAwakesButIsNotEnabledOrUpdated) {
  GameObject* a = GameObject::Create("a");
  a->SetActive(false);
  Probe* p = AddProbe(a, "a");
  // Awake depends on the object being active, OnEnable on the component's own flag as well.
  // Setting the flag before activation separates the two.
  p->SetEnabled(false);
  a->SetActive(true);
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake"}));
  p->SetEnabled(true);
  EXPECT_EQ(trace.back(), "a.OnEnable");
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenTestEmpty) {
  GameObject* a = GameObject::Create("a");
  Probe* p = AddProbe(a, "a");
  // The Refs notice the destruction; the raw pointers a and p must not be used after the Step.
  Ref<GameObject> objectRef(a);
  Ref<Probe> componentRef(p);
  Object::Destroy(a);
  EXPECT_TRUE(objectRef);  // still there until the destruction step
  world.Step();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_TRUE(objectRef == Ref<GameObject>());  // destroyed equals empty
  EXPECT_THROW(componentRef->label, MissingReferenceError);
  EXPECT_EQ(trace.back(), "a.OnDestroy");
  // One OnDisable, with OnDestroy as the last entry, means the component was disabled before it
  // was destroyed.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.OnDisable"), 1);
}

TEST_F(WorldTest, ComponentDestroyingItsOwnObjectInUpdateIsSafe) {
  class SelfDestroyer : public Component {
   protected:
    // The object is destroyed while a member function of its own component is still on the stack,
    // so its memory has to last until that call returns.
    void Update() override { Object::DestroyImmediate(&GetGameObject()); }
  };
  GameObject* a = GameObject::Create("a");
  a->AddComponent<SelfDestroyer>();
  Ref<GameObject> ref(a);
  world.Step();  // freed only after the frame: no use after free under the sanitizer
  EXPECT_FALSE(ref);
}

TEST_F(WorldTest, UnloadingASceneDestroysItsObjectsButNotPersistentOnes) {
  Scene& level = world.CreateScene("Level");
  // New objects go to the active scene, so both objects below start in level.
  world.SetActiveScene(level);
  GameObject* inLevel = GameObject::Create("inLevel");
  GameObject* kept = GameObject::Create("kept");
  // Has to precede UnloadScene: it moves the object to the persistent scene, as the last check
  // confirms.
  world.DontDestroyOnLoad(*kept);
  Ref<GameObject> inLevelRef(inLevel), keptRef(kept);
  Ref<Scene> sceneRef(&level);
  world.UnloadScene(level);
  world.Step();
  EXPECT_FALSE(inLevelRef);
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(sceneRef);
  EXPECT_EQ(kept->GetScene(), &world.PersistentScene());
}

TEST_F(WorldTest, QuitNotifiesLiveComponentsOnce) {
  AddProbe(GameObject::Create("a"), "a");
  world.Quit();
  world.Quit();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.Quit"), 1);
}

TEST_F(WorldTest, ThrowingUpdateIsLoggedAndTheLoopGoesOn) {
  class Thrower : public Component {
   protected:
    void Update() override { throw std::runtime_error("boom"); }
  };
  LogCapture log;
  GameObject::Create("t")->AddComponent<Thrower>();
  Probe* p = AddProbe(GameObject::Create("a"), "a");
  world.StepFrames(2);
  // Two updates in two frames show that the exception cut neither frame short for the other
  // components.
  EXPECT_EQ(p->updates, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST_F(WorldTest, TimeAdvancesByTheFixedFrameAndScaleZeroFreezesScaledTime) {
  world.StepFrames(60);
  // Sixty frames make one second, so a frame lasts 1/60 s. The tolerance absorbs the rounding of
  // repeated additions.
  EXPECT_NEAR(Time::TimeAsDouble(), 1.0, 1e-9);
  EXPECT_EQ(Time::FrameCount(), 60);
  Time::SetTimeScale(0);
  world.StepFrames(60);
  EXPECT_NEAR(Time::TimeAsDouble(), 1.0, 1e-9);
  // Unscaled time keeps running at scale zero: 60 more frames bring it to 2.0 while scaled time
  // stays at 1.0.
  EXPECT_NEAR(Time::UnscaledTimeAsDouble(), 2.0, 1e-9);
}

TEST_F(WorldTest, PhysicsStepsFollowScaledTime) {
  class Counter : public Component {
   public:
    int steps = 0;

   protected:
    void FixedUpdate() override { ++steps; }
  };
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  world.StepFrames(60);  // one second: fifty steps of 0.02 s
  // A frame of about 16.7 ms is shorter than a 20 ms step, so at least ten of the sixty frames run
  // no step.
  EXPECT_EQ(c->steps, 50);
}

TEST(TransformTest, ReparentingKeepsWorldPlacementOrLocalPlacement) {
  World world;
  GameObject* parent = GameObject::Create("parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  parent->GetTransform().SetRotation(math::Euler(0, 90, 0));
  GameObject* child = GameObject::Create("child");
  child->GetTransform().SetPosition({0, 0, 5});

  // By default the world placement is kept and the local one recomputed: here local becomes (-5,
  // 0, -10), which the parent's turn and offset map back to (0, 0, 5).
  child->GetTransform().SetParent(&parent->GetTransform());
  EXPECT_TRUE(math::Approximately(child->GetTransform().Position(), {0, 0, 5}));

  GameObject* other = GameObject::Create("other");
  other->GetTransform().SetLocalPosition({1, 0, 0});
  // With false the local numbers stay as they are, so the object moves in the world.
  other->GetTransform().SetParent(&parent->GetTransform(), false);
  EXPECT_TRUE(math::Approximately(other->GetTransform().LocalPosition(), {1, 0, 0}));
  // Yaw +90 turns local right (x) into world back (-z).
  EXPECT_TRUE(math::Approximately(other->GetTransform().Position(), {10, 0, -1}));
  EXPECT_TRUE(math::Approximately(parent->GetTransform().Forward(), {1, 0, 0}));
}

TEST(TransformTest, ComponentsAreFoundByInterface) {
  // The interface is no Component; deriving from Trackable is what lets a Ref follow it. Virtual
  // inheritance gives a class with several such interfaces one shared Trackable among them.
  struct IThing : virtual Trackable {
    virtual int Value() const = 0;
  };
  struct Thing : Component, IThing {
    int Value() const override { return 7; }
  };
  World world;
  GameObject* o = GameObject::Create("o");
  o->AddComponent<Thing>();
  ASSERT_NE(o->GetComponent<IThing>(), nullptr);
  EXPECT_EQ(o->GetComponent<IThing>()->Value(), 7);
  EXPECT_EQ(o->GetComponent<Transform>(), &o->GetTransform());
  Ref<IThing> ref(o->GetComponent<IThing>());
  Object::DestroyImmediate(o);
  EXPECT_FALSE(ref);
}

// Lookups are remembered per component class: the second and later lookups of a
// class still give what dynamic_cast gives, for interfaces at any place in a class.
TEST(TransformTest, RememberedLookupsAnswerAsDynamicCastDoes) {
  struct IFirst : virtual Trackable {
    virtual int First() const = 0;
  };
  struct ISecond : virtual Trackable {
    virtual int Second() const = 0;
  };
  // ISecond comes after IFirst here but directly after Component in SecondOnly. The way from a
  // component to its ISecond can therefore differ, and a remembered answer holds for one concrete
  // class only.
  struct Both : Component, IFirst, ISecond {
    int payload[5] = {};
    int First() const override { return 1; }
    int Second() const override { return 2; }
  };
  struct SecondOnly : Component, ISecond {
    int Second() const override { return 20; }
  };
  // Added first to each object, so every lookup has to pass a component that does not match.
  struct Neither : Component {};
  World world;
  // Later rounds use new objects of the same classes, so what was remembered must not depend on an
  // object's address.
  for (int round = 0; round < 3; ++round) {
    GameObject* o = GameObject::Create("o");
    o->AddComponent<Neither>();
    auto* second = o->AddComponent<SecondOnly>();
    auto* both = o->AddComponent<Both>();
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ(o->GetComponent<IFirst>(), dynamic_cast<IFirst*>(both));
      EXPECT_EQ(o->GetComponent<ISecond>(), dynamic_cast<ISecond*>(second));
      // The first match in the order of adding wins: SecondOnly gives 20, although Both would give
      // 2.
      EXPECT_EQ(o->GetComponent<ISecond>()->Second(), 20);
      EXPECT_EQ(o->GetComponent<IFirst>()->First(), 1);
      std::vector<ISecond*> all = o->GetComponents<ISecond>();
      ASSERT_EQ(all.size(), 2u);
      EXPECT_EQ(all[1], dynamic_cast<ISecond*>(both));
      EXPECT_EQ(all[1]->Second(), 2);
      EXPECT_EQ(o->GetComponent<Both>(), both);
      // A miss has to stay a miss when the lookup is repeated.
      EXPECT_EQ(o->GetComponent<Collider>(), nullptr);
    }
    Object::DestroyImmediate(o);
  }
}

}  // namespace
