// Timers, the vector, mask, list, transform and animator functions, and the utility
// components.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Application.h"
#include "engine/runtime/World.h"
#include "fundamentals/attributes/RegisterTypes.h"
#include "fundamentals/utilities/AnimatorTools.h"
#include "fundamentals/utilities/Extensions.h"
#include "fundamentals/utilities/Timers.h"
#include "fundamentals/utilities/TransformExtensions.h"
#include "fundamentals/utilities/UtilityComponents.h"

using namespace fundamentals;
using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
namespace math = engine::math;

namespace {

// Drives small helpers with fixed inputs and compares the results with numbers worked out by hand.
// Tests that need objects, engine time or routines use this fixture: they build a small scene,
// advance the world by seconds or frames, and read the state back. Helpers that are plain
// functions of their arguments are tested without a world. Timing tests depend on the exact number
// of steps, and component tests often create an object inactive, configure it and then activate
// it, because enabling is what starts the behaviour. The time scale, the random seed and the
// application settings are set through static calls, so tests that depend on them set them first.
class UtilitiesTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of this fixture, so the types are registered before a test
  // adds components.
  static void SetUpTestSuite() { RegisterTypes(); }
  // gtest builds a new fixture object per test, so objects and elapsed time do not carry over from
  // one test's world to the next.
  engine::World world;
};

// Compares by the angle between the two rotations, in degrees, so rounding in single components
// does not fail a test. The default allows a thousandth of a degree.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float degrees = 1e-3f) {
  EXPECT_LE(math::Angle(a, b), degrees) << "angle " << math::Angle(a, b);
}

// ---------------------------------------------------------------- timers

TEST(TimersTest, StopWatchAndMyTimerFollowTheirTicks) {
  StopWatch watch;
  // A limit of zero is met before any tick, so reaching the limit exactly counts as passed.
  EXPECT_TRUE(watch.Check(0));
  watch.Tick(0.5f);
  watch.Stop();
  // A tick on a stopped watch is dropped: the time stays 0.5 instead of becoming 1.5.
  watch.Tick(1.0f);
  EXPECT_FLOAT_EQ(watch.Time, 0.5f);
  EXPECT_FALSE(watch.Check(0.6f));
  watch.Reset();
  EXPECT_EQ(watch.Time, 0);
  EXPECT_FALSE(watch.IsActive) << "Reset leaves a stopped watch stopped";

  MyTimer timer(1.0f);
  timer.Tick(0.7f);
  EXPECT_FALSE(timer.Finished());
  // The second tick passes the one-second limit, and the overshoot is kept: 0.7 + 0.7 reads 1.4,
  // not 1.0. Once finished, the timer ignores ticks, so the third one does not bring it to 2.1.
  timer.Tick(0.7f);
  EXPECT_FLOAT_EQ(timer.Time(), 1.4f);
  EXPECT_TRUE(timer.Finished());
  timer.Tick(0.7f);
  EXPECT_FLOAT_EQ(timer.Time(), 1.4f);
  timer.Reset();
  // The reset makes the timer able to count again, so the stop is what keeps the following tick
  // from adding 0.7.
  timer.Stop();
  timer.Tick(0.7f);
  EXPECT_EQ(timer.Time(), 0);
}

TEST_F(UtilitiesTest, PassiveStopWatchReadsScaledEngineTime) {
  // The clock is moved off zero before the watch exists. A watch that read absolute time instead
  // of time since its construction would report 1.5 below.
  world.StepSeconds(1.0);
  PassiveStopWatch watch;
  world.StepSeconds(0.5);
  // With the scale at zero the next second of stepping adds no scaled time, so the watch still
  // reads 0.5.
  engine::Time::SetTimeScale(0);
  world.StepSeconds(1.0);
  EXPECT_NEAR(watch.CurrentTime(), 0.5f, 1e-4f);
  EXPECT_TRUE(watch.CheckTime(0.49f));
  EXPECT_FALSE(watch.CheckTime(0.51f));
  watch.ResetTime();
  EXPECT_EQ(watch.CurrentTime(), 0);
}

// ---------------------------------------------------------------- vectors, masks, lists

TEST(ExtensionsTest, LayerMaskContainsUsesTheLowFiveBitsOfTheLayer) {
  struct Case {
    int mask, layer;
    bool expected;
  };
  // The layer is reduced to its low five bits before the mask is tested: 32 becomes 0 and 33
  // becomes 1, so mask 1 contains layer 32 and mask 2 contains layer 33. INT_MIN has just bit 31
  // set and INT_MAX has the other 31 bits, which covers the sign bit from both sides.
  for (const Case& c : std::vector<Case>{{1, 0, true},
                                         {1, 32, true},
                                         {2, 0, false},
                                         {2, 33, true},
                                         {INT_MIN, 31, true},
                                         {INT_MAX, 31, false},
                                         {-1, 17, true},
                                         {0, 0, false}})
    EXPECT_EQ(LayerMaskExtension::Contains(c.mask, c.layer), c.expected) << c.mask << " " << c.layer;
}

TEST(ExtensionsTest, TextAndNumberHelpers) {
  // A run of whitespace becomes one replacement, whatever its mix: the two spaces give one
  // underscore, and so do the tab and newline together.
  EXPECT_EQ(ExtensionMethods::ReplaceSpace("Grand  Hotel\t\n2", "_"), "Grand_Hotel_2");
  EXPECT_EQ(ExtensionMethods::GenerateNumsArray(4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(ExtensionMethods::GenerateNumsArray(0).empty());
  // A negative count is treated like zero and gives an empty list.
  EXPECT_TRUE(ExtensionMethods::GenerateNumsArray(-2).empty());
  // A single element has one possible order, so the result is known without seeding.
  EXPECT_EQ(ExtensionMethods::GenerateShuffledNumsArray(1), std::vector<int>{0});
  EXPECT_EQ(Vector3Extensions::ExcludeY(Vector3(1, 2, 3)), Vector3(1, 0, 3));
  // Half is taken off x and y and z is dropped: 0.75 - 0.5 = 0.25 and 0.25 - 0.5 = -0.25.
  EXPECT_EQ(Vector3Extensions::ViewportCenter(Vector3(0.75f, 0.25f, 9)), Vector3(0.25f, -0.25f, 0));
}

TEST_F(UtilitiesTest, ShufflesDrawFromTheSeededSourceSoRepeatedShufflesDiffer) {
  // Two shuffles of ten numbers could match by chance. The fixed seed makes the outcome the same
  // on each run, so the inequality below cannot fail now and then.
  engine::Random::Seed(7);
  std::vector<int> first = ExtensionMethods::GenerateNumsArray(10);
  std::vector<int> second = first;
  ListExtensions::Shuffle(first);
  ListExtensions::Shuffle(second);
  EXPECT_NE(first, second) << "a reshuffled playlist must not repeat its order";
  // Sorting a copy shows that the shuffle only reorders: no number is lost or doubled. The
  // shuffled list itself is still needed for the last comparison.
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, ExtensionMethods::GenerateNumsArray(10));

  engine::Random::Seed(7);
  // Equality with the first list also requires that this function draws its numbers in the same
  // order as generating the list and calling Shuffle on it.
  EXPECT_EQ(ExtensionMethods::GenerateShuffledNumsArray(10), first) << "the same seed repeats the run";
}

TEST_F(UtilitiesTest, RandomPointInBoundsIgnoresTheCentre) {
  // The second vector is the full size, so points reach half of it from zero: 1, 2 and 3. The
  // result is an offset, not a world position; with the centre added, the coordinates would lie
  // near 100 and fail.
  engine::Bounds bounds{Vector3(100, 100, 100), Vector3(2, 4, 6)};
  for (int i = 0; i < 50; ++i) {
    Vector3 p = ExtensionMethods::GetRandomPointInBounds(bounds);
    EXPECT_LE(std::fabs(p.x), 1.0f);
    EXPECT_LE(std::fabs(p.y), 2.0f);
    EXPECT_LE(std::fabs(p.z), 3.0f);
  }
}

// ---------------------------------------------------------------- transforms

TEST_F(UtilitiesTest, LookToTargetTurnsOnTheFlatDirectionByAtMostTheSpeed) {
  engine::Transform& t = GameObject::Create("hero")->GetTransform();
  t.SetPosition(Vector3(1, 0, 1));
  const Quaternion start = math::Euler(0, 10, 0);
  t.SetRotation(start);

  // The target is straight above, so nothing is left of the direction once its height is removed.
  // The rotation must stay as it was, although 180 degrees of turn are allowed.
  TransformExtensions::LookToTarget(t, Vector3(1, 50, 1), 180);
  ExpectSameRotation(t.Rotation(), start);

  // Far away and slightly above: the same as the plain flat direction.
  TransformExtensions::LookToTarget(t, Vector3(1001, 20, 1), 1000);
  // The turn from 10 to 90 degrees needs 80, and the allowance of 1000 must not carry it past the
  // target. The height of 20 adds no pitch.
  ExpectSameRotation(t.Rotation(), math::Euler(0, 90, 0));

  // This target lies along +z, at yaw 0. From 90 the turn is cut at 30 degrees, which leaves 60.
  TransformExtensions::LookToTarget(t, Vector3(1, 0, 100), 30);
  ExpectSameRotation(t.Rotation(), math::Euler(0, 60, 0));

  t.SetRotation(math::Identity);
  // Here the last argument is a fraction of the remaining turn, not a limit in degrees: half of 90
  // gives 45.
  TransformExtensions::LookInDirectionSmooth(t, Vector3(1, 0, 0), 0.5f);
  EXPECT_NEAR(t.EulerAngles().y, 45.0f, 1e-3f);
  TransformExtensions::LookInDirectionSmooth(t, Vector3(0, 0, 1e-6f), 1.0f);
  EXPECT_NEAR(t.EulerAngles().y, 45.0f, 1e-3f) << "a near-zero direction changes nothing";
}

// ---------------------------------------------------------------- animator functions

TEST_F(UtilitiesTest, SettingFloatMovesAtOneOverTimeUnitsPerSecond) {
  struct Case {
    float target;
    // The time argument is the time per unit, not the total. With 0.5 the value moves 2 units a
    // second, so 1 unit takes 30 frames and 3 units take 90.
    int frames;  // at 60 frames a second, the call's frame included
  };
  for (const Case& c : {Case{1, 30}, Case{3, 90}}) {
    // A new animator per case makes the parameter start from zero again.
    auto* animator = GameObject::Create("hero")->AddComponent<engine::Animator>();
    world.Step();
    engine::Task<void> routine = AnimatorTools::SettingFloat(*animator, "Blend", c.target, 0.5f);
    world.StepFrames(c.frames - 2);
    // One move was made by the call and the rest by the steps, one short of the total. At 1/30 per
    // frame the first case stands at 29/30, about 0.967, just under the bound of 0.97.
    EXPECT_LT(animator->GetFloat("Blend"), c.target - 0.03f) << c.target;
    world.Step();
    EXPECT_NEAR(animator->GetFloat("Blend"), c.target, 1e-4f) << c.target;
    world.Step();  // float sums may leave a last sliver
    EXPECT_EQ(animator->GetFloat("Blend"), c.target) << c.target;
    world.Step();
    EXPECT_TRUE(routine.IsDone()) << "it sees the arrival at its next step";
  }

  auto* animator = GameObject::Create("hero")->AddComponent<engine::Animator>();
  animator->SetFloat("Speed", 2);
  world.Step();
  // A time of zero must not be divided by: the value jumps to the target within the call, here
  // downwards and through the hashed name. The routine still needs a step to finish.
  engine::Task<void> instant = AnimatorTools::SettingFloat(*animator, engine::Animator::StringToHash("Speed"), -1, 0);
  EXPECT_EQ(animator->GetFloat("Speed"), -1);
  world.Step();
  EXPECT_TRUE(instant.IsDone());
}

TEST_F(UtilitiesTest, MovementDirectionIsExpressedInTheTransformsHorizontalFrame) {
  struct Case {
    float yaw;
    Vector3 direction, expected;
  };
  engine::Transform& t = GameObject::Create("hero")->GetTransform();
  // The result is the direction seen from the transform: x is to its right, z is ahead. At yaw 90
  // it faces +x, so {0, 5, -2} loses its height, points right and is scaled to length one. A
  // purely vertical direction leaves nothing to scale and gives zero.
  for (const Case& c : std::vector<Case>{{-90, {-1, 0, 0}, {0, 0, 1}},
                                         {0, {1, 0, 0}, {1, 0, 0}},
                                         {90, {0, 5, -2}, {1, 0, 0}},
                                         {90, {1, 0, 0}, {0, 0, 1}},
                                         {0, {0, 3, 0}, {0, 0, 0}}}) {
    t.SetRotation(math::Euler(0, c.yaw, 0));
    Vector3 r = AnimatorTools::GetAnimatorMovementDirection(t, c.direction, 0);
    EXPECT_EQ(r, c.expected) << c.yaw << ": " << r.x << "," << r.y << "," << r.z;
  }
}

TEST(AnimatorToolsTest, MovementParamBlendsWalkThenRun) {
  struct Case {
    float speed, expected;
  };
  // Walking speed is 2 and running speed 6. Up to 2 the value is a quarter of the speed, so 1
  // gives 0.25 and 2 gives 0.5. Speed 3 already gives 0.75, above the 0.625 of a straight line
  // from walk to run, and from 6 on the value holds at 1.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 0.25f}, {2, 0.5f}, {3, 0.75f}, {6, 1}, {7, 1}})
    EXPECT_FLOAT_EQ(AnimatorTools::GetAnimatorMovementParam(2, 6, c.speed), c.expected) << c.speed;
}

// ---------------------------------------------------------------- components

TEST_F(UtilitiesTest, PoseSetterRestoresOnlyTheSavedTransformsInSavedOrder) {
  GameObject* root = GameObject::Create("root");
  GameObject* arm = GameObject::Create("arm", &root->GetTransform());
  GameObject* hand = GameObject::Create("hand", &arm->GetTransform());
  GameObject* hidden = GameObject::Create("hidden", &root->GetTransform());
  // An inactive child is left out of the saved pose, which is why three transforms are counted
  // below and not four.
  hidden->SetActive(false);
  arm->GetTransform().SetLocalPosition(Vector3(1, 0, 0));
  hand->GetTransform().SetLocalRotation(math::Euler(0, 30, 0));

  auto* setter = root->AddComponent<PrefabPoseSetter>();
  setter->SavePose();
  EXPECT_TRUE(setter->SavedBones().empty()) << "no parent: nothing saved";
  setter->ParentTransform = &root->GetTransform();
  setter->SavePose();
  setter->SavePose();  // replaces, does not append
  EXPECT_EQ(setter->TargetBones().size(), 3u);
  std::vector<engine::Transform*> order;
  for (const auto& b : setter->SavedBones()) order.push_back(b.Target.Get());
  // Parents come before their children, and the parent transform itself is the first entry.
  EXPECT_EQ(order, (std::vector<engine::Transform*>{&root->GetTransform(), &arm->GetTransform(), &hand->GetTransform()}));

  // Created after the save, so the stored pose has no entry for it and SetPose must leave it where
  // it is put.
  GameObject* added = GameObject::Create("added", &root->GetTransform());
  for (GameObject* o : {arm, hand, hidden, added}) {
    o->GetTransform().SetPosition(Vector3(9, 9, 9));
    o->GetTransform().SetRotation(math::Euler(0, 120, 0));
  }
  setter->SetPose();
  // The root was never moved and the arm is back at no rotation, so these world values equal the
  // local ones set before the save.
  EXPECT_TRUE(math::Approximately(arm->GetTransform().Position(), Vector3(1, 0, 0)));
  ExpectSameRotation(hand->GetTransform().Rotation(), math::Euler(0, 30, 0));
  EXPECT_EQ(hidden->GetTransform().Position(), Vector3(9, 9, 9));
  EXPECT_EQ(added->GetTransform().Position(), Vector3(9, 9, 9));
}

TEST_F(UtilitiesTest, RigFixCopiesTheBoneListAndLogsBothNameLists) {
  GameObject* spine = GameObject::Create("spine");
  GameObject* head = GameObject::Create("head");
  auto* target = GameObject::Create("rig")->AddComponent<engine::SkinnedMeshRenderer>();
  // The empty entry in the middle must survive the copy: dropping it would move the head from
  // index 2 to 1.
  target->SetBones({Ref<engine::Transform>(spine->GetTransform()), nullptr, Ref<engine::Transform>(head->GetTransform())});
  GameObject* skin = GameObject::Create("skin");
  auto* own = skin->AddComponent<engine::SkinnedMeshRenderer>();
  own->SetBones({Ref<engine::Transform>(head->GetTransform())});
  auto* fix = skin->AddComponent<SkinnedMeshRigFix>();
  fix->targetSkin = target;

  engine::LogCapture log;
  fix->FixBones();
  ASSERT_EQ(own->Bones().size(), 3u);
  EXPECT_FALSE(own->Bones()[1]);
  EXPECT_EQ(own->Bones()[2].Get(), &head->GetTransform());
  ASSERT_EQ(log.Lines().size(), 2u);
  // The first line names the renderer's own bones from before the copy, the second the new ones.
  // Empty entries are skipped in the text although they stay in the list.
  EXPECT_EQ(log.Lines()[0].text, "head\n");
  EXPECT_EQ(log.Lines()[1].text, "spine\nhead\n");
}

TEST_F(UtilitiesTest, EnablingDelayedActivatesAfterItsTimeUnlessItsObjectIsDeactivated) {
  GameObject* host = GameObject::Create("host");
  // The host stays inactive until the list, the time and the trigger flag are set, because
  // activating it is what starts the delay.
  host->SetActive(false);
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->SetActive(false);
  b->SetActive(false);
  auto* enabling = host->AddComponent<EnablingDelayed>();
  enabling->SetObjectsToEnable({Ref<GameObject>(a), nullptr, Ref<GameObject>(b)});
  enabling->SetTime(0.5f);
  enabling->SetTriggerOnEnable(true);
  host->SetActive(true);
  world.StepSeconds(0.4);
  EXPECT_FALSE(a->ActiveSelf());
  // Brings the total to 0.55 seconds, just past the delay of 0.5. The empty entry between the two
  // objects must not stop the second one from being activated.
  world.StepSeconds(0.15);
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_TRUE(b->ActiveSelf());

  a->SetActive(false);
  // Starts the delay by hand this time. The host goes inactive at once, and a full second, twice
  // the delay, shows that nothing is still pending.
  enabling->EnableObjects();
  host->SetActive(false);
  world.StepSeconds(1.0);
  EXPECT_FALSE(a->ActiveSelf()) << "the routine ended with its object";
}

// Writes its object's name into a list owned by the test, so one list shows which events fired and
// in what order.
class Probe : public engine::Component {
 public:
  // Not owned. It must be set before Hit runs, which uses it unchecked, and the list must outlive
  // the calls.
  std::vector<std::string>* calls = nullptr;
  void Hit() { calls->push_back(GetGameObject().Name()); }
};

TEST_F(UtilitiesTest, EventRelaysInvokeTheirInspectorEvents) {
  // Event calls name their method by text, so the name is registered before the first event that
  // uses it is built.
  engine::InspectorEvent::RegisterMethod<&Probe::Hit>("Hit");
  std::vector<std::string> calls;
  // Builds an event with one call, on a new object that carries the event's name. What lands in
  // the list therefore identifies the event.
  auto probe = [&](const char* name) {
    auto* p = GameObject::Create(name)->AddComponent<Probe>();
    p->calls = &calls;
    engine::InspectorEvent e;
    e.AddCall(Ref<engine::Object>(p), "Hit");
    return e;
  };

  GameObject* host = GameObject::Create("host");
  // Awake and enable fire on activation, so the events have to be assigned while the host is still
  // inactive.
  host->SetActive(false);
  auto* events = host->AddComponent<GameObjectEvents>();
  events->OnAwoken = probe("awoken");
  events->OnEnabled = probe("enabled");
  events->OnStarted = probe("started");
  events->OnDisabled = probe("disabled");
  host->SetActive(true);
  // The start event needs a step; activation alone does not raise it.
  world.Step();
  host->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"awoken", "enabled", "started", "disabled"}));

  calls.clear();
  auto* container = GameObject::Create("clip")->AddComponent<AnimationEventsContainer>();
  container->animationEvents = {probe("first"), probe("second")};
  engine::LogCapture log;
  container->InvokeEvent(1);
  // Two events make 1 the last valid index. Index 2 calls nothing and logs a warning instead.
  container->InvokeEvent(2);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "out of range"));

  auto* listener = GameObject::Create("listener")->AddComponent<AnimatorEventsListener>();
  std::vector<std::string> heard;
  listener->OnEvent.Subscribe([&](const engine::AnimationEvent& e) { heard.push_back("event " + e.stringParameter); });
  listener->OnEventReceived.Subscribe([&](const std::string& s) { heard.push_back("received " + s); });
  // Both subscribers hear the one call, the whole event first and then its string alone.
  listener->ReceiveEvent({"Step", 0.5f, 2});
  EXPECT_EQ(heard, (std::vector<std::string>{"event Step", "received Step"}));
}

TEST_F(UtilitiesTest, SettingsAndTrailFixer) {
  // The settings are reached through static calls, so they are reset before the test and again
  // after its changes. Adding the component is enough to apply its values.
  engine::Application::Reset();
  auto* settings = GameObject::Create("system")->AddComponent<GameSystemSettings>();
  EXPECT_EQ(engine::Application::Settings().targetFrameRate, 60);
  EXPECT_EQ(engine::Application::Settings().vSyncCount, 0);
  EXPECT_EQ(engine::Application::Settings().sleepTimeout, engine::SleepTimeout::NeverSleep);
  settings->SetTargetFPS(30);
  EXPECT_EQ(engine::Application::Settings().targetFrameRate, 30);
  settings->SetTimeScale(0.5f);
  EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
  engine::Application::Reset();

  GameObject* item = GameObject::Create("item");
  // Kept inactive so that the trail is assigned before the fixer is first enabled.
  item->SetActive(false);
  auto* trail = item->AddComponent<engine::TrailRenderer>();
  item->AddComponent<PooledTrailFixer>()->SetTrail(Ref<engine::TrailRenderer>(trail));
  item->SetActive(true);
  EXPECT_EQ(trail->ClearCount(), 0);
  // Enabling does not clear the trail by itself; that happens in the next step. Disabling clears
  // it straight away, without a step.
  world.Step();
  EXPECT_EQ(trail->ClearCount(), 1);
  item->SetActive(false);
  EXPECT_EQ(trail->ClearCount(), 2);
}

}  // namespace
