// The tutorial's step behaviours: what each changes and what its deactivation undoes;
// the delayed object changes, which outlive the step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextLabel.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/BoolAttribute.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "presentation/RegisterTypes.h"
#include "presentation/tutorial/TutorialStepBehaviours.h"
#include "presentation/ui/TextMeshProTyper.h"

using namespace presentation;
using fundamentals::StaticsTag;

namespace {

// Adds nothing to its base; the cases below read its activation state and its enabled flag, which
// are two separate things.
class Handler : public fundamentals::AbstractHandler {};

// Appends its name with "+" when performed and "-" when interrupted. Several records sharing one
// log show their relative order in a single string, such as "A+B+A-B-".
class Record : public fundamentals::IBehaviour {
 public:
  Record(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
  void Perform(fundamentals::IImplementor&) override { log_ += name_ + "+"; }
  void Interrupt(fundamentals::IImplementor&) override { log_ += name_ + "-"; }

 private:
  std::string name_;
  // Borrowed, so the string must outlive the record. The table below keeps it in a shared pointer
  // that the state function also holds.
  std::string& log_;
};

class StepBehavioursTest : public ::testing::Test {
 protected:
  void SetUp() override { presentation::RegisterTypes(); }
  // The time scale is global and outlives the fixture's world. Without the reset, a test that ends
  // at 2 would change the timing of the next one.
  void TearDown() override { engine::Time::SetTimeScale(1); }

  engine::GameObject* Object(const std::string& name, bool active = true) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->SetActive(active);
    return object;
  }
  std::vector<engine::Ref<engine::GameObject>> Objects(int count, bool active) {
    std::vector<engine::Ref<engine::GameObject>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(Object("Object" + std::to_string(i), active));
    return out;
  }
  // One character per object, in list order: "x" for a reference whose object is gone, "1" for
  // active, "0" for inactive. The reference is tested first because ActiveSelf needs a live
  // object.
  static std::string States(const std::vector<engine::Ref<engine::GameObject>>& objects) {
    std::string out;
    for (const auto& object : objects) out += !object ? "x" : object->ActiveSelf() ? "1" : "0";
    return out;
  }

  engine::World world;
};

// The cases are collected first and run in table order at the end. Some share state, so the order
// is part of the test: "remove attribute" starts from what "add attribute" left behind.
TEST_F(StepBehavioursTest, EachBehaviourChangesOnActivateAndUndoesWhatItShouldOnDeactivate) {
  struct Case {
    std::string name;
    std::shared_ptr<ITutorialStepBehavior> behavior;
    // A function rather than a value, because the state is read three times: before activation,
    // after it and after deactivation.
    std::function<std::string()> state;
    std::string before, activated, deactivated;
  };
  std::vector<Case> cases;

  // The behaviour is taken as auto so that one helper serves both classes through their
  // _abstractHandlers field. The last two expected values are equal because neither class reverts
  // its change on deactivation.
  auto handlerCase = [&](const std::string& name, auto behavior, bool startActive) {
    auto* handler = Object(name)->AddComponent<Handler>();
    // A handler that has just been added counts as active, so the inactive start has to be made
    // explicitly.
    if (!startActive) handler->Deactivate();
    behavior->_abstractHandlers.emplace_back(handler);
    auto state = [handler] { return std::string(handler->IsActive() ? "on" : "off"); };
    cases.push_back({name, behavior, state, startActive ? "on" : "off", startActive ? "off" : "on",
                     startActive ? "off" : "on"});
  };
  handlerCase("activate handlers", std::make_shared<TutorialStepActivateHandlers>(), false);
  handlerCase("deactivate handlers", std::make_shared<TutorialStepDeactivateHandlers>(), true);

  // The steps hold plain references to this target; the shared pointer and the copy captured by
  // the state function keep it alive until the cases have run.
  auto target = std::make_shared<fundamentals::Attributable>();
  auto has = [target] {
    auto flag = target->GetAttribute<StaticsTag, fundamentals::BoolAttribute>();
    return std::string(flag ? (flag->Value() ? "true" : "false") : "none");
  };
  auto add = std::make_shared<TutorialStepAddAttribute>();
  add->_attributable = engine::Ref<fundamentals::IAttributable>(target.get());
  add->_tag = std::make_shared<StaticsTag>();
  add->_attribute = std::make_shared<fundamentals::BoolAttribute>(true);
  cases.push_back({"add attribute", add, has, "none", "true", "true"});
  auto remove = std::make_shared<TutorialStepRemoveAttribute>();
  remove->_attributable = add->_attributable;
  remove->_tag = add->_tag;
  // A different instance from the one that was added, so the removal has to match by tag and
  // attribute class rather than by pointer.
  remove->_attribute = std::make_shared<fundamentals::BoolAttribute>();
  cases.push_back({"remove attribute", remove, has, "true", "none", "none"});

  // A target holding an int only: the bool is added only with _addNewAttributes.
  for (bool addNew : {false, true}) {
    auto holder = std::make_shared<fundamentals::Attributable>();
    holder->AddAttribute<StaticsTag, fundamentals::IntAttribute>(nullptr, std::make_shared<fundamentals::IntAttribute>(1, 0, 100));
    auto overrider = std::make_shared<TutorialStepAttributeOverride>();
    overrider->_attributable = engine::Ref<fundamentals::IAttributable>(holder.get());
    overrider->_addNewAttributes = addNew;
    // One tag carries two overrides. The int exists and goes from 1 to 5 either way; the bool is
    // missing on the holder and appears just when adding is allowed. The tag is a new instance, so
    // it is matched by class.
    overrider->_attributes[std::make_shared<StaticsTag>()] = {std::make_shared<fundamentals::BoolAttribute>(true),
                                                             std::make_shared<fundamentals::IntAttribute>(5, 0, 100)};
    auto state = [holder] {
      auto number = holder->GetAttribute<StaticsTag, fundamentals::IntAttribute>();
      return std::to_string(number->Value()) +
             (holder->ContainAttribute<StaticsTag, fundamentals::BoolAttribute>() ? " bool" : "");
    };
    // The third value repeats the second: an override stays in place after deactivation.
    cases.push_back({addNew ? "override, adding" : "override", overrider, state, "1", addNew ? "5 bool" : "5",
                     addNew ? "5 bool" : "5"});
  }

  auto log = std::make_shared<std::string>();
  auto single = std::make_shared<TutorialStepBehaviour>();
  single->_behaviour = std::make_shared<Record>("A", *log);
  // The log accumulates, so the last value contains the performing as well as the interruption
  // that deactivation causes.
  cases.push_back({"behaviour", single, [log] { return *log; }, "", "A+", "A+A-"});
  auto groupLog = std::make_shared<std::string>();
  auto group = std::make_shared<TutorialStepBehaviourGroup>();
  group->_behaviour = {std::make_shared<Record>("A", *groupLog), std::make_shared<Record>("B", *groupLog)};
  // Interruption runs in list order too, A before B, and not in reverse.
  cases.push_back({"group", group, [groupLog] { return *groupLog; }, "", "A+B+", "A+B+A-B-"});

  auto timescale = std::make_shared<TutorialStepChangeTimescale>();
  timescale->_activateTimescale = 0.5f;
  // Differs from the initial scale of 1 on purpose of the check: a step that restored the earlier
  // value instead of setting this one would give 1.0.
  timescale->_deactivateTimescale = 2;
  // Three characters are enough to compare: "0.500000" becomes "0.5".
  cases.push_back({"time scale", timescale, [] { return std::to_string(engine::Time::TimeScale()).substr(0, 3); },
                   "1.0", "0.5", "2.0"});

  // The flag decides whether deactivation reverts the change. Without it, disabled components stay
  // off and enabled ones stay on.
  for (bool flag : {false, true}) {
    auto* handler = Object("Component")->AddComponent<Handler>();
    auto state = [handler] { return std::string(handler->Enabled() ? "on" : "off"); };
    auto disable = std::make_shared<TutorialStepDisableComponents>();
    disable->_behaviours.emplace_back(handler);
    disable->_autoReactive = flag;
    cases.push_back({flag ? "disable components, reenabling" : "disable components", disable, state, "on", "off",
                     flag ? "on" : "off"});
    auto* disabled = Object("Component")->AddComponent<Handler>();
    disabled->SetEnabled(false);
    auto enable = std::make_shared<TutorialStepEnableComponents>();
    enable->_behaviours.emplace_back(disabled);
    enable->_autoDeactive = flag;
    cases.push_back({flag ? "enable components, disabling" : "enable components", enable,
                     [disabled] { return std::string(disabled->Enabled() ? "on" : "off"); }, "off", "on",
                     flag ? "off" : "on"});
  }

  // With the reset, deactivation brings back the text found at activation; without it, the step's
  // text remains.
  for (bool reset : {false, true}) {
    auto* label = Object("Hint")->AddComponent<engine::ui::TextLabel>();
    label->SetText("Start");
    auto text = std::make_shared<TutorialStepSetText>();
    text->_tmpText = engine::Ref<engine::ui::TextLabel>(label);
    text->_text = "Build a floor";
    text->_autoReset = reset;
    cases.push_back({reset ? "text, resetting" : "text", text, [label] { return label->Text(); }, "Start",
                     "Build a floor", reset ? "Start" : "Build a floor"});
  }

  auto* typed = Object("Hint")->AddComponent<engine::ui::TextLabel>();
  typed->SetText("Hello");
  auto* typer = typed->GetGameObject().AddComponent<TextMeshProTyper>();
  typer->SetText(engine::Ref<engine::ui::TextLabel>(typed), 0.05f);
  auto events = std::make_shared<TutorialStepUnityEvent>();
  // The calls are bound by method name, which the compiler does not check, so renaming a typer
  // method has to be followed here.
  events->_activateEvent.AddCall(engine::Ref<engine::Object>(typer), "StartTyping");
  events->_deactivateEvent.AddCall(engine::Ref<engine::Object>(typer), "SkipTyping");
  // "Hello" shows 5 characters. Starting to type hides them all, and since no frame runs before
  // the check the count is exactly 0; skipping shows all 5 again.
  cases.push_back({"inspector events", events, [typed] { return std::to_string(typed->VisibleCharacterCount()); },
                   "5", "0", "5"});

  for (const Case& c : cases) {
    EXPECT_EQ(c.state(), c.before) << c.name;
    c.behavior->Activate();
    EXPECT_EQ(c.state(), c.activated) << c.name;
    c.behavior->Deactivate();
    EXPECT_EQ(c.state(), c.deactivated) << c.name;
  }
}

TEST_F(StepBehavioursTest, TheTextIsCachedAtEveryActivationAndTheImplementorsFindObjectsByKeyAndClass) {
  auto* label = Object("Hint")->AddComponent<engine::ui::TextLabel>();
  label->SetText("Start");
  TutorialStepSetText text;
  text._tmpText = engine::Ref<engine::ui::TextLabel>(label);
  text._text = "Step";
  text._autoReset = true;
  // The first activation caches "Start" and writes "Step"; the second caches "Step" over it.
  // Deactivation then restores "Step", and the original text is lost.
  text.Activate();
  text.Activate();  // caches the step's own text
  text.Deactivate();
  EXPECT_EQ(label->Text(), "Step");

  TutorialStepBehaviour single;
  single._objectsDictionary["label"] = engine::Ref<engine::Object>(label);
  EXPECT_EQ(single.Get<engine::ui::TextLabel>("label").Get(), label);
  // The key exists but holds an object of another class. That gives an empty reference, just as an
  // unknown key does.
  EXPECT_FALSE(single.Get<engine::GameObject>("label"));
  EXPECT_FALSE(single.Get<engine::ui::TextLabel>("none"));
}

TEST_F(StepBehavioursTest, DelayedObjectChangesWaitInGameTimeAndHappenAfterADeactivation) {
  // Objects made inactive: the deactivation activates them, the pending change
  // deactivates them a second later.
  auto objects = Objects(2, false);
  // Counted from activation, the steps below check at 0.5, 1.4 and 1.6 seconds, so the change at
  // 1.5 falls between the last two.
  TutorialStepDisableObjects disable;
  disable._objects = objects;
  disable._delay = 1.5f;
  disable._autoDeactive = true;
  disable.Activate();
  world.StepSeconds(0.5);
  // Deactivation acts at once and does not cancel the pending change, which later overrides it.
  disable.Deactivate();
  EXPECT_EQ(States(objects), "11");
  world.StepSeconds(0.9);
  EXPECT_EQ(States(objects), "11");
  world.StepSeconds(0.2);
  EXPECT_EQ(States(objects), "00");

  // Even a delay of 0 waits a frame.
  auto shown = Objects(1, false);
  TutorialStepEnableObjects now;
  now._objects = shown;
  now.Activate();
  EXPECT_EQ(States(shown), "0");
  world.Step();
  EXPECT_EQ(States(shown), "1");

  // Game time: nothing moves while the time scale is 0.
  auto paused = Objects(1, false);
  TutorialStepEnableObjects later;
  later._objects = paused;
  later._delay = 1;
  // Stopped before the activation, so none of the delay of 1 can elapse during the 2 seconds that
  // follow.
  engine::Time::SetTimeScale(0);
  later.Activate();
  world.StepSeconds(2);
  EXPECT_EQ(States(paused), "0");
  engine::Time::SetTimeScale(1);
  // Slightly more than the full delay, counted from the resumption.
  world.StepSeconds(1.05);
  EXPECT_EQ(States(paused), "1");
}

TEST_F(StepBehavioursTest, APendingChangeSkipsObjectsDestroyedMeanwhileAndOutlivesItsBehaviour) {
  auto objects = Objects(2, true);
  auto disable = std::make_shared<TutorialStepDisableObjects>();
  disable->_objects = objects;
  disable->_delay = 0.5f;
  disable->Activate();
  // This was the last owner, so the behaviour is gone while its change is pending. The change must
  // carry all it needs itself.
  disable.reset();  // its anchor's level went
  engine::Object::Destroy(objects[0].Get());
  world.StepSeconds(1);
  // The dead reference is skipped, and the object after it in the list is still deactivated.
  EXPECT_EQ(States(objects), "x0");
}

}  // namespace
