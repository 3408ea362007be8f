// The animator's state machine: transitions on each parameter kind, trigger
// consumption, interruption, the enter and exit moments, clip events, update modes,
// the reset on disable, and controllers read from data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/events/InspectorEvent.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/serialization/EngineTypes.h"

namespace engine {
namespace {

// Shared by the probes of all states and animators, so one list shows the order of calls across
// them. SetUp empties it; tests that care only about later calls clear it again.
std::vector<std::string> g_log;

// Logs its state's enter and exit, with whether the layer is in a transition then.
class Probe : public StateMachineBehaviour {
 public:
  std::string _id;
  // Counted per instance and left out of Serialize, so a test can tell which copy of a behaviour
  // was really run.
  int enters = 0;
  void OnStateEnter(Animator& animator, int layer) override {
    ++enters;
    g_log.push_back("enter " + _id + (animator.IsInTransition(layer) ? " (in transition)" : ""));
  }
  void OnStateExit(Animator& animator, int layer) override {
    g_log.push_back("exit " + _id + (animator.IsInTransition(layer) ? " (in transition)" : ""));
  }
  void Serialize(Archive& a) override { a.Field("_id", _id); }
};

// The target of clip events.
class Listener : public Component {
 public:
  std::vector<std::string> heard;
  void Tick() { heard.push_back("tick"); }
  void Mark() { heard.push_back("mark"); }
  // Takes the whole event record, while Count takes a bare int: the two cover handlers with
  // different parameter types.
  void Receive(const AnimationEvent& e) { heard.push_back("record " + e.stringParameter); }
  void Count(int n) { heard.push_back("count " + std::to_string(n)); }
};

// Builds a state whose probe carries the state's own name, so log entries read as state names. The
// name is copied into the state first and moved into the probe last; the other order would leave
// the state unnamed.
AnimatorState State(std::string name, float length = 1, std::vector<AnimatorTransition> transitions = {}) {
  AnimatorState s;
  s.name = name;
  s.length = length;
  auto probe = std::make_shared<Probe>();
  probe->_id = std::move(name);
  s.behaviours.push_back(probe);
  s.transitions = std::move(transitions);
  return s;
}

// With the default duration of 0 the destination is already the current state after the step that
// starts the transition. A longer duration leaves a span in which both states are active and
// IsInTransition is true.
AnimatorTransition To(std::string destination, std::vector<AnimatorCondition> conditions = {}, float duration = 0) {
  AnimatorTransition t;
  t.destination = std::move(destination);
  t.conditions = std::move(conditions);
  t.duration = duration;
  return t;
}

AnimatorParameter Parameter(std::string name, AnimatorParameterType type) {
  AnimatorParameter p;
  p.name = std::move(name);
  p.type = type;
  return p;
}

// Runs for the fixture's suite and again in AnimatorControllerTest, so registering the same names
// twice in one process has to work. The method names are the strings that clip events use to find
// their handlers.
void RegisterTestTypes() {
  RegisterEngineTypes();
  TypeRegistry::Register<Probe>("Tests.Engine.Probe, EngineTests");
  TypeRegistry::Register<Listener>("Tests.Engine.Listener, EngineTests");
  InspectorEvent::RegisterMethod<&Listener::Tick>("Tick");
  InspectorEvent::RegisterMethod<&Listener::Mark>("Mark");
  InspectorEvent::RegisterMethod<&Listener::Receive>("Receive");
  InspectorEvent::RegisterMethod<&Listener::Count>("Count");
}

class AnimatorStateMachineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestTypes(); }
  void SetUp() override {
    g_log.clear();
    // Set before Make, which validates the conditions against these names. Speed must stay first,
    // because a later test changes its default through index 0.
    controller.parameters = {Parameter("Speed", AnimatorParameterType::Float),
                             Parameter("Level", AnimatorParameterType::Int),
                             Parameter("Open", AnimatorParameterType::Bool),
                             Parameter("Go", AnimatorParameterType::Trigger),
                             Parameter("Skip", AnimatorParameterType::Trigger)};
  }

  // One layer of the states, the first the default.
  Animator& Make(std::vector<AnimatorState> states, std::vector<AnimatorTransition> any = {}) {
    AnimatorLayer layer;
    layer.name = "Base";
    layer.states = std::move(states);
    layer.anyStateTransitions = std::move(any);
    // Replaces the layers of an earlier call, so a test can call Make repeatedly and get a
    // one-layer controller each time.
    controller.layers = {layer};
    controller.Validate();
    GameObject* object = GameObject::Create("Animated");
    // Sits on the same object as the Animator, where clip events look for their methods.
    listener = object->AddComponent<Listener>();
    Animator* animator = object->AddComponent<Animator>();
    // The animator refers to the fixture's controller, so a test may edit it after this call and
    // see the change take effect.
    animator->SetController(Ref<AnimatorController>(controller));
    return *animator;
  }

  World world;
  AnimatorController controller;
  Listener* listener = nullptr;
};

TEST_F(AnimatorStateMachineTest, ATransitionStartsWhenItsConditionHoldsOnEachParameterKind) {
  struct Case {
    const char* name;
    AnimatorConditionMode mode;
    const char* parameter;
    float threshold;
    // A plain function pointer, which the captureless lambdas in the table convert to.
    void (*set)(Animator&);
    bool moves;
  };
  // The table covers the edges too: Greater is strict, so 0.5 against 0.5 does not move, and
  // NotEqual 0 fails when Level is 0. Setting Open through SetFloat leaves the bool unset, so a
  // setter of the wrong kind can't start the transition.
  const Case cases[] = {
      {"float above", AnimatorConditionMode::Greater, "Speed", 0.5f, [](Animator& a) { a.SetFloat("Speed", 0.6f); }, true},
      {"float at the threshold", AnimatorConditionMode::Greater, "Speed", 0.5f, [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
      {"float below", AnimatorConditionMode::Less, "Speed", 0, [](Animator& a) { a.SetFloat("Speed", -1); }, true},
      {"int equal", AnimatorConditionMode::Equals, "Level", 3, [](Animator& a) { a.SetInteger("Level", 3); }, true},
      {"int not equal", AnimatorConditionMode::NotEqual, "Level", 0, [](Animator& a) { a.SetInteger("Level", 0); }, false},
      {"int greater", AnimatorConditionMode::Greater, "Level", 2, [](Animator& a) { a.SetInteger("Level", 3); }, true},
      {"bool set", AnimatorConditionMode::If, "Open", 0, [](Animator& a) { a.SetBool("Open", true); }, true},
      {"bool set elsewhere", AnimatorConditionMode::If, "Open", 0, [](Animator& a) { a.SetFloat("Open", 1); }, false},
      {"trigger", AnimatorConditionMode::If, "Go", 0, [](Animator& a) { a.SetTrigger("Go"); }, true},
      {"other trigger", AnimatorConditionMode::If, "Go", 0, [](Animator& a) { a.SetTrigger("Skip"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimatorCondition condition{c.mode, c.parameter, c.threshold};
    Animator& animator = Make({State("A", 1, {To("B", {condition})}), State("B")});
    // This step enters A before the parameter is set. The next one then tests the condition from a
    // known state.
    world.Step();
    ASSERT_EQ(animator.CurrentStateName(0), "A");
    c.set(animator);
    world.Step();
    EXPECT_EQ(animator.CurrentStateName(0), c.moves ? "B" : "A");
    // Removed at once, so that the animator of one case doesn't keep running in the shared world
    // during the next.
    Object::DestroyImmediate(&animator.GetGameObject());
  }
}

TEST_F(AnimatorStateMachineTest, AStartingTransitionConsumesItsTriggerAndAnAnyStateOneMayReenterItsState) {
  AnimatorTransition retrigger = To("B", {{AnimatorConditionMode::If, "Go"}});
  AnimatorTransition exitTimed = To("A", {{AnimatorConditionMode::If, "Skip"}});
  exitTimed.hasExitTime = true;
  // A fraction of the state's length. B is 1 second long, so the transition may start from 0.5
  // seconds on.
  exitTimed.exitTime = 0.5f;
  // retrigger belongs to the layer rather than to a state, so it can start from A and also from B
  // itself.
  Animator& animator = Make({State("A"), State("B", 1, {exitTimed})}, {retrigger});
  world.Step();

  animator.SetTrigger("Go");
  world.Step();
  EXPECT_EQ(animator.CurrentStateName(0), "B");
  EXPECT_FALSE(animator.IsTriggerSet("Go"));
  animator.SetTrigger("Go");
  world.Step();
  // The second Go found B current and entered it again, which gives the extra exit and enter pair
  // and starts B's time over.
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B", "enter B"}));

  // A trigger whose transition cannot start yet (exit time) waits, set, until it can.
  animator.SetTrigger("Skip");
  // B's time is about 0.25, short of the exit time of 0.5. The next 0.3 seconds bring it to about
  // 0.55, and the waiting trigger is then consumed.
  world.StepSeconds(0.25);
  EXPECT_EQ(animator.CurrentStateName(0), "B");
  EXPECT_TRUE(animator.IsTriggerSet("Skip"));
  world.StepSeconds(0.3);
  EXPECT_EQ(animator.CurrentStateName(0), "A");
  EXPECT_FALSE(animator.IsTriggerSet("Skip"));

  // Not to itself when the transition says so.
  controller.layers[0].anyStateTransitions[0].canTransitionToSelf = false;
  // The first Go moves from A to B as before. The second would lead from B to B, is refused, and
  // therefore stays set: a trigger is consumed only by a transition that starts.
  animator.SetTrigger("Go");
  world.Step();
  animator.SetTrigger("Go");
  world.Step();
  EXPECT_EQ(animator.CurrentStateName(0), "B");
  EXPECT_TRUE(animator.IsTriggerSet("Go"));
}

TEST_F(AnimatorStateMachineTest, TheDestinationsTransitionsInterruptARunningOneAndEachStartNotifiesExitThenEnter) {
  Animator& animator = Make({State("A", 1, {To("B", {{AnimatorConditionMode::If, "Go"}}, 0.5f)}),
                             State("B", 1, {To("C", {{AnimatorConditionMode::If, "Skip"}}, 0.5f)}), State("C")});
  world.Step();
  animator.SetTrigger("Go");
  world.Step();
  // While the transition runs, the source stays the current state and the destination is the next
  // one. Both notifications are sent at the start, not when the blend ends.
  EXPECT_TRUE(animator.IsInTransition(0));
  EXPECT_EQ(animator.CurrentStateName(0), "A");
  EXPECT_EQ(animator.NextStateName(0), "B");
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter A", "exit A (in transition)", "enter B (in transition)"}));

  // Only 0.2 of the 0.5 seconds have passed, so A to B is still running when Skip arrives.
  world.StepSeconds(0.2);
  animator.SetTrigger("Skip");
  world.Step();
  // B is left before its entering ended; it becomes the source of the new transition.
  EXPECT_EQ(animator.CurrentStateName(0), "B");
  EXPECT_EQ(animator.NextStateName(0), "C");
  EXPECT_EQ(g_log.back(), "enter C (in transition)");
  EXPECT_EQ(g_log[g_log.size() - 2], "exit B (in transition)");

  // The new transition counts from its own start: at 0.45 seconds it is still short of 0.5, and
  // 0.1 later it is over. C's time ran from that start as well, so it reads about 0.55 rather than
  // 0.05.
  world.StepSeconds(0.45);
  EXPECT_TRUE(animator.IsInTransition(0));
  world.StepSeconds(0.1);
  EXPECT_FALSE(animator.IsInTransition(0));
  EXPECT_EQ(animator.CurrentStateName(0), "C");
  EXPECT_NEAR(animator.CurrentNormalizedTime(0), 0.55f, 0.02f);
}

TEST_F(AnimatorStateMachineTest, ClipEventsFireOncePerPassForTheCurrentStateOnly) {
  // The numbers are the clip's length and the event times in seconds. The 7 is the event's int
  // parameter, which Count receives.
  AnimationClip loop("Loop", 0.5f, true, {{0, "Tick", {}}, {0.25f, "Count", {"", 0, 7}}});
  // The events are listed out of time order on purpose: they must still fire at 0.1 and then 0.3.
  // The later one sits exactly on the clip's end and must not be lost.
  AnimationClip once("Once", 0.3f, false, {{0.3f, "Mark", {}}, {0.1f, "Receive", {"half", 0, 0}}});
  AnimatorState looping = State("Looping", 1, {To("Once", {{AnimatorConditionMode::If, "Go"}})});
  looping.clip = Ref<AnimationClip>(loop);
  AnimatorState single = State("Once", 1, {To("Looping", {{AnimatorConditionMode::If, "Skip"}})});
  single.clip = Ref<AnimationClip>(once);
  Animator& animator = Make({looping, single});

  world.StepSeconds(1.1);  // passes at 0, 0.5 and 1.0
  // Ticks fall at 0, 0.5 and 1.0 and counts at 0.25 and 0.75; the next count would be at 1.25,
  // past the 1.1 seconds stepped.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"tick", "count 7", "tick", "count 7", "tick"}));

  listener->heard.clear();
  animator.SetTrigger("Go");
  world.StepSeconds(1);  // a non-looping clip passes once; the state left calls nothing more
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"record half", "mark"}));
  // The state's time keeps growing after the clip has ended, yet its events are not called again.
  EXPECT_GT(animator.CurrentNormalizedTime(0), 1.0f);

  // A method no component has is a warning.
  LogCapture log;
  // Added to a clip already in use; the state refers to the clip, so the event is met at 0.1
  // within the 0.2 seconds that follow the return to Looping.
  loop.AddEvent({0.1f, "Nobody", {}});
  animator.SetTrigger("Skip");
  world.StepSeconds(0.2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nobody"));
}

TEST_F(AnimatorStateMachineTest, UnscaledAnimatorsRunWhileTheGameIsPausedAndDisablingResetsToTheDefaults) {
  // Changed before Make so that the animator starts from this default, which differs from zero and
  // so can be told from a plain clear.
  controller.parameters[0].defaultFloat = 0.25f;
  Animator& animator = Make({State("A", 1, {To("B", {{AnimatorConditionMode::If, "Go"}})}), State("B")});
  Time::SetTimeScale(0);
  world.StepSeconds(0.5);
  EXPECT_EQ(animator.CurrentNormalizedTime(0), 0);
  animator.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
  world.StepSeconds(0.5);
  EXPECT_NEAR(animator.CurrentNormalizedTime(0), 0.5f, 0.02f);
  // The time scale is global, so it goes back to 1 before the rest of the test steps the world.
  Time::SetTimeScale(1);

  animator.SetTrigger("Go");
  animator.SetFloat("Speed", 3);
  world.Step();
  ASSERT_EQ(animator.CurrentStateName(0), "B");
  // B has no transition that uses Go, so this trigger is still set when the animator is disabled
  // and the reset has something to clear.
  animator.SetTrigger("Go");
  animator.SetEnabled(false);
  EXPECT_EQ(animator.CurrentStateName(0), "");
  EXPECT_EQ(animator.GetFloat("Speed"), 0.25f);
  EXPECT_FALSE(animator.IsTriggerSet("Go"));
  // The count covers both SetTrigger calls, the consumed one and the one cleared, so it survives
  // the reset.
  EXPECT_EQ(animator.TriggerCount("Go"), 2);
  // Leaves only what re-enabling causes: the default state is entered afresh, with no late exit of
  // B.
  g_log.clear();
  animator.SetEnabled(true);
  world.Step();
  EXPECT_EQ(animator.CurrentStateName(0), "A");
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter A"}));
}

TEST_F(AnimatorStateMachineTest, EveryAnimatorHasItsOwnBehavioursInTheControllersOrder) {
  Animator& first = Make({State("A"), State("B")});
  auto* second = GameObject::Create("Other")->AddComponent<Animator>();
  // Both animators share one controller, so separate behaviours can only come from copies made for
  // each animator.
  second->SetController(Ref<AnimatorController>(controller));
  std::vector<Ref<Probe>> mine = first.GetBehaviours<Probe>();
  std::vector<Ref<Probe>> theirs = second->GetBehaviours<Probe>();
  ASSERT_EQ(mine.size(), 2u);
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_EQ(mine[0]->_id, "A");
  EXPECT_EQ(mine[1]->_id, "B");
  EXPECT_NE(mine[0].Get(), theirs[0].Get());
  world.Step();
  EXPECT_EQ(mine[0]->enters, 1);
  EXPECT_EQ(theirs[0]->enters, 1);
  auto* configured = dynamic_cast<Probe*>(controller.layers[0].states[0].behaviours[0].get());
  // The probe configured in the controller is a template: entering A counted on the animators' own
  // copies and left this one at 0.
  EXPECT_EQ(configured->enters, 0);
}

TEST(AnimatorControllerTest, ControllersReadFromDataAndRefuseNamesThatDoNotFit) {
  RegisterTestTypes();
  // Doesn't use the fixture, since it needs a world with an assets root to read the data files
  // from.
  WorldSettings settings;
  settings.assetsRoot = GAME_TEST_DATA_DIR "/assets";
  World dataWorld(settings);
  DataFiles data(dataWorld);
  Ref<AnimatorController> door = data.LoadDataAsset<AnimatorController>("Animators/Door");
  ASSERT_EQ(door->layers.size(), 1u);
  const AnimatorState& open = door->layers[0].states[1];
  ASSERT_TRUE(open.clip);
  EXPECT_EQ(open.clip->Events().size(), 1u);
  EXPECT_EQ(door->layers[0].defaultIndex, 0);
  // A condition names its parameter and carries the parameter's type, which here matches the bool
  // Open.
  EXPECT_EQ(door->layers[0].states[0].transitions[0].conditions[0].type, AnimatorParameterType::Bool);
  EXPECT_TRUE(door->FindParameter("Open")->defaultBool);

  struct Broken {
    const char* json;
    const char* message;
  };
  const Broken cases[] = {
      {R"({"layers": [{"states": [{"name": "A", "transitions": [{"destination": "B"}]}]}]})", "no state \"B\""},
      {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "two states \"A\""},
      {R"({"parameters": [{"name": "Go", "type": "Trigger"}], "layers": [{"states": [{"name": "A",
          "transitions": [{"destination": "A", "conditions": [{"mode": "Greater", "parameter": "Go"}]}]}]}]})",
       "does not fit"},
      {R"({"parameters": [{"name": "Go", "type": "Trigger"}], "layers": [{"states": [{"name": "A",
          "transitions": [{"destination": "A", "conditions": [{"mode": "If", "parameter": "Stop"}]}]}]}]})",
       "no parameter \"Stop\""},
      {R"({"parameters": [{"name": "Go", "type": "Signal"}]})", "expected one of"},
      {R"({"parameters": [{"name": "Go", "type": "Int", "default": true}]})", "does not fit the parameter"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.json);
    AnimatorController read;
    SerializeContext context;
    context.file = "Animators/Broken";
    try {
      // Must throw. The failure line after it is reached only when a broken controller was
      // accepted.
      ReadInto(read, Json::parse(c.json), context);
      ADD_FAILURE() << "read";
    } catch (const SerializationError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The message has to name the file set in the context, so that whoever edits the data can
      // find it.
      EXPECT_NE(std::string(e.what()).find("Animators/Broken"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
