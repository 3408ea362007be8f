// Inspector events, the animator's parameters and the renderer's material slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/events/InspectorEvent.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"

using namespace engine;

namespace {

// The components below append here when they run. The list is global and outlives a test, so each
// test that uses it clears it first.
std::vector<std::string> g_calls;

class Lamp : public Component {
 public:
  void TurnOn() { g_calls.push_back("on " + GetGameObject().Name()); }
};
// It adds nothing to Lamp: a call registered for Lamp can then be tried on a target whose class is
// a subclass.
class Spotlight final : public Lamp {};
class Switch : public Component {
 public:
  InspectorEvent onPress;
  // Clearing the event from inside one of its own calls tests that Invoke still finishes the calls
  // it began with.
  void Press() {
    g_calls.push_back("press");
    onPress.Clear();  // a call may change the event that runs it
  }
};

TEST(InspectorEventTest, CallsRunInOrderOnLiveTargetsOfTheRegisteredClassOrASubclass) {
  World world;
  g_calls.clear();
  InspectorEvent::RegisterMethod<&Lamp::TurnOn>("TurnOn");
  InspectorEvent::RegisterMethod<&Switch::Press>("Press");

  auto* lamp = GameObject::Create("lamp")->AddComponent<Lamp>();
  auto* spot = GameObject::Create("spot")->AddComponent<Spotlight>();
  auto* gone = GameObject::Create("gone")->AddComponent<Lamp>();
  auto* button = GameObject::Create("button")->AddComponent<Switch>();
  // Press goes first, so the event is already emptied when the remaining five calls come up.
  button->onPress.AddCall(Ref<Object>(button), "Press");
  button->onPress.AddCall(Ref<Object>(spot), "TurnOn");
  button->onPress.AddCall(Ref<Object>(gone), "TurnOn");
  // A live target of the wrong class: "Press" is registered for Switch, not Lamp. This is the one
  // call that must leave a warning.
  button->onPress.AddCall(Ref<Object>(lamp), "Press");
  button->onPress.AddCall(nullptr, "TurnOn");
  button->onPress.AddCall(Ref<Object>(lamp), "TurnOn");
  // Destroyed after its call was added, so the event itself must notice that the target has gone.
  // Like the null target, it is passed over without a log line.
  Object::DestroyImmediate(gone);

  LogCapture log;
  button->onPress.Invoke();
  // Of the six calls three run, in the order they were added; the dead target, the wrong class and
  // the null target drop out without stopping the later ones.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"press", "on spot", "on lamp"}));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].text.find("\"Press\""), std::string::npos);
  EXPECT_TRUE(button->onPress.IsEmpty());
}

class Dial : public Component {
 public:
  void Set(int v) { g_calls.push_back("int " + std::to_string(v)); }
  // std::to_string prints six decimals, so the first four characters of 2.000000 give "2.00".
  void Scale(float v) { g_calls.push_back("float " + std::to_string(v).substr(0, 4)); }
  void Name(const std::string& v) { g_calls.push_back("string " + v); }
  void Flag(bool v) { g_calls.push_back(v ? "bool true" : "bool false"); }
  // The two Value methods differ only in their second parameter, so the name alone cannot decide
  // which one a call means.
  void Value(const std::string& id, bool v) { g_calls.push_back(id + " bool " + (v ? "true" : "false")); }
  void Value(const std::string& id, float v) { g_calls.push_back(id + " float " + std::to_string(v).substr(0, 4)); }
};

TEST(InspectorEventTest, ACallsStaticArgumentPicksTheFormOfTheMethodAndAMismatchIsSkipped) {
  World world;
  g_calls.clear();
  InspectorEvent::RegisterMethod<&Dial::Set>("Set");
  InspectorEvent::RegisterMethod<&Dial::Scale>("Scale");
  InspectorEvent::RegisterMethod<&Dial::Name>("Name");
  InspectorEvent::RegisterMethod<&Dial::Flag>("Flag");
  // The cast selects one overload, since &Dial::Value alone is ambiguous. Both go under the same
  // name, and the second registration must not replace the first.
  InspectorEvent::RegisterMethod<static_cast<void (Dial::*)(const std::string&, bool)>(&Dial::Value)>("Value");
  InspectorEvent::RegisterMethod<static_cast<void (Dial::*)(const std::string&, float)>(&Dial::Value)>("Value");
  Ref<Object> dial(GameObject::Create("dial")->AddComponent<Dial>());

  InspectorEvent event;
  event.AddCall(dial, "Set", 3);
  event.AddCall(dial, "Scale", 2);  // a whole number reaches a float
  event.AddCall(dial, "Scale", 0.5);
  event.AddCall(dial, "Name", "Run");
  event.AddCall(dial, "Flag", true);
  // An array supplies one element per parameter. Here false selects the bool form; in the next
  // call the number 4 selects the float form.
  event.AddCall(dial, "Value", Json::array({"Open", false}));
  event.AddCall(dial, "Value", Json::array({"Speed", 4}));
  event.AddCall(dial, "Set", "three");  // mismatches
  event.AddCall(dial, "Flag");
  event.AddCall(dial, "Set", Json::object());
  // The ten calls give seven entries in g_calls and three log messages of two kinds, so a mismatch
  // neither throws nor ends the run.
  LogCapture log;
  event.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"int 3", "float 2.00", "float 0.50", "string Run", "bool true",
                                               "Open bool false", "Speed float 4.00"}));
  EXPECT_EQ(log.Count("does not take"), 2u);
  EXPECT_EQ(log.Count("cannot take the argument"), 1u);

  // A null target is valid data, and the argument is kept as the JSON it was read from. An object
  // as argument is refused on reading, although AddCall accepted one above and only Invoke
  // complained.
  auto read = FromJson<InspectorEvent>(R"({"calls": [{"target": null, "method": "Value", "argument": ["Open", true]}]})");
  EXPECT_EQ(read.Calls()[0].argument, Json::array({"Open", true}));
  EXPECT_THROW(FromJson<InspectorEvent>(R"({"calls": [{"method": "Set", "argument": {"x": 1}}]})"), SerializationError);
}

TEST(AnimatorTest, DampedFloatsSettleOnTheTargetWithoutOvershoot) {
  World world;
  auto* animator = GameObject::Create("hero")->AddComponent<Animator>();
  // A parameter that was never set reads as 0 and has no recorded request.
  EXPECT_EQ(animator->GetFloat("MovementSpeed"), 0);
  EXPECT_FALSE(animator->LastFloatRequest("MovementSpeed"));

  float previous = 0;
  for (int frame = 0; frame < 60; ++frame) {
    // Each call moves the value one step of 1/60 second towards 1. Frame 5 is the sixth call, so
    // 6/60 = 0.1 seconds have passed by then, the damp time itself.
    animator->SetFloat("MovementSpeed", 1, 0.1f, 1.0f / 60);
    // Written by name and read by hash: both must reach the same parameter.
    float value = animator->GetFloat(Animator::StringToHash("MovementSpeed"));
    EXPECT_GE(value, previous);
    EXPECT_LE(value, 1.0f);
    previous = value;
    if (frame == 5) {
      EXPECT_GT(value, 0.5f) << "a tenth of a second covers most of the way";
    }
  }
  EXPECT_NEAR(previous, 1.0f, 1e-3f);
  EXPECT_EQ(animator->LastFloatRequest("MovementSpeed")->dampTime, 0.1f);

  // A damp time of 0 skips the smoothing, so the value drops from about 1 to 0.25 in one call.
  animator->SetFloat("MovementSpeed", 0.25f, 0, 1.0f / 60);
  EXPECT_EQ(animator->GetFloat("MovementSpeed"), 0.25f);

  animator->SetTrigger("Trigger");
  // Setting a set trigger again changes nothing for IsTriggerSet, but TriggerCount counts both
  // calls, and the reset does not take them back.
  animator->SetTrigger("Trigger");
  EXPECT_TRUE(animator->IsTriggerSet("Trigger"));
  animator->ResetTrigger("Trigger");
  EXPECT_FALSE(animator->IsTriggerSet("Trigger"));
  EXPECT_EQ(animator->TriggerCount("Trigger"), 2);
}

TEST(RendererTest, MaterialsIsACopyAndTheSharedMaterialIsTheFirstSlot) {
  World world;
  Material brick("brick"), glass("glass");
  auto* renderer = GameObject::Create("wall")->AddComponent<MeshRenderer>();
  EXPECT_FALSE(renderer->SharedMaterial());
  renderer->SetSharedMaterial(Ref<Material>(brick));
  std::vector<Ref<Material>> slots = renderer->Materials();
  // Growing the returned vector leaves the renderer at one slot until SetMaterials hands the list
  // back.
  slots.push_back(Ref<Material>(glass));
  EXPECT_EQ(renderer->MaterialCount(), 1);
  renderer->SetMaterials(slots);
  // Only slot 0 changes, from brick to glass; slot 1 was glass already.
  renderer->SetSharedMaterial(Ref<Material>(glass));
  EXPECT_EQ(renderer->Materials()[0].Get(), &glass);
  EXPECT_EQ(renderer->Materials()[1].Get(), &glass);
}

}  // namespace

TEST(ParticleSystemTest, IsPlayingLastsDurationPlusLifetimeUnlessLoopingOrStopped) {
  World world;
  auto* root = GameObject::Create("fx");
  // Switched off before the component is added, so that the duration and lifetime are in place
  // when it first plays.
  root->SetActive(false);
  auto* fx = root->AddComponent<ParticleSystem>();
  fx->SetDuration(0.8f);
  fx->SetStartLifetime(0.4f);
  root->SetActive(true);  // plays when enabled
  EXPECT_TRUE(fx->IsPlaying());
  // The run lasts 0.8 + 0.4 = 1.2 seconds: still playing at 1.1, over at 1.25.
  world.StepSeconds(1.1);
  EXPECT_TRUE(fx->IsPlaying());
  world.StepSeconds(0.15);
  EXPECT_FALSE(fx->IsPlaying());
  fx->Play();  // an ended run starts over
  world.StepSeconds(1.1);
  EXPECT_TRUE(fx->IsPlaying());
  fx->Stop();
  EXPECT_FALSE(fx->IsPlaying());

  fx->SetLoop(true);
  fx->Play();
  world.StepSeconds(10);
  EXPECT_TRUE(fx->IsPlaying());
  root->SetActive(false);
  EXPECT_FALSE(fx->IsPlaying());
  fx->Play();  // not active: nothing
  root->SetActive(true);
  fx->SetPlayOnAwake(false);
  fx->Stop();
  root->SetActive(false);
  root->SetActive(true);
  EXPECT_FALSE(fx->IsPlaying());
}

TEST(ParticleSystemTest, ChildrenPlayStopAndCountWithTheirParent) {
  World world;
  auto* root = GameObject::Create("fx");
  auto* parent = root->AddComponent<ParticleSystem>();
  auto* child = GameObject::Create("spark", &root->GetTransform())->AddComponent<ParticleSystem>();
  // Stop(false) acts on one system and leaves its children alone, so both are stopped here one by
  // one to start from a known state.
  for (ParticleSystem* p : {parent, child}) {
    p->SetPlayOnAwake(false);
    p->Stop(false);
  }
  // The parent's run takes 0.5 + 0.5 = 1 second and the child's 2, so at 1.5 seconds only the
  // child is left.
  parent->SetDuration(0.5f);
  parent->SetStartLifetime(0.5f);
  child->SetDuration(1.0f);
  child->SetStartLifetime(1.0f);

  parent->Play(false);
  EXPECT_FALSE(child->IsPlaying());
  parent->Play();
  world.StepSeconds(1.5);
  EXPECT_FALSE(parent->IsPlaying(false));
  EXPECT_TRUE(parent->IsPlaying());  // the child still runs
  parent->Stop(false);
  EXPECT_TRUE(parent->IsPlaying());
  parent->Stop();
  EXPECT_FALSE(parent->IsPlaying());

  // Restarting: paused at time 0, the next play runs the whole length again.
  parent->Play();
  world.StepSeconds(0.9);
  // Rewinds parent and child to 0 and leaves them paused. Without the rewind the next 0.9 seconds
  // would bring the parent to 1.8, past its 1 second, and the last check would fail.
  parent->Simulate(0, true, true);
  EXPECT_FALSE(parent->IsPlaying());
  EXPECT_EQ(child->PlaybackTime(), 0.0f);
  parent->Play();
  world.StepSeconds(0.9);
  EXPECT_TRUE(parent->IsPlaying(false));
}
