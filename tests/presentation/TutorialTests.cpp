// The tutorial: the manager's start-up, step changes and stored list; the anchors'
// triggers; the step behaviours' changes and what deactivation undoes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../gameplay/GameplayTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "fundamentals/attributes/BoolAttribute.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "gameplay/elevator/Elevator.h"
#include "gameplay/hotels/HotelAttributes.h"
#include "units/units/UnitAttributes.h"
#include "presentation/RegisterTypes.h"
#include "presentation/screens/NextLevelScreen.h"
#include "presentation/upgrades/PlayerUpgradesScreen.h"
#include "presentation/tutorial/TutorialAnchors.h"
#include "presentation/tutorial/TutorialManager.h"
#include "presentation/tutorial/TutorialStepBehaviours.h"

using namespace presentation;
using gameplay::testing::Folder;
using gameplay::testing::Level;
using Names = std::vector<std::string>;
using fundamentals::EffectsTag;

namespace {

// Shared by all traces of a test, so the calls of several anchors appear in one order. SetUp
// clears it, since a global would otherwise carry entries over from the test before.
Names g_trace;

// Records its two calls in g_trace as "+name" and "-name".
class Trace : public ITutorialStepBehavior {
 public:
  explicit Trace(std::string name) : name_(std::move(name)) {}
  void Activate() override { g_trace.push_back("+" + name_); }
  void Deactivate() override { g_trace.push_back("-" + name_); }

 private:
  std::string name_;
};

std::shared_ptr<Trace> Traced(const std::string& name) { return std::make_shared<Trace>(name); }

// The configuration, kept across the runs of one test.
struct Config {
  TutorialConfig config;
  // Owns what the config merely refers to. Each sequence is on the heap, so its address stays
  // valid while this vector grows.
  std::vector<std::unique_ptr<TutorialSequence>> sequences;

  Config() { config._tutorialDatabaseKey = "Passed"; }
  // Sequences must be added before Start, which builds the manager from the config. The returned
  // reference stays valid for the life of this Config.
  TutorialSequence& Add(const std::string& id, Names steps) {
    auto sequence = std::make_unique<TutorialSequence>();
    sequence->_id = id;
    sequence->_tutorialSteps = std::move(steps);
    config._tutorialSequences.emplace_back(sequence.get());
    sequences.push_back(std::move(sequence));
    return *sequences.back();
  }
  // Lists a sequence that is already owned a second time without taking ownership again.
  void List(TutorialSequence& sequence) { config._tutorialSequences.emplace_back(&sequence); }
};

class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presentation::RegisterTypes();
    g_trace.clear();
  }
  // Stop comes first, because taking the level down can still deactivate a step, and that may set
  // the time scale.
  void TearDown() override {
    Stop();
    engine::Time::SetTimeScale(1);
  }

  // One run of the game over the test's data folder.
  void Start() {
    // Makes Start usable as a restart: the previous run is taken down before a new level opens the
    // same folder, so the new run reads what the old one stored.
    Stop();
    level = std::make_unique<Level>(folder);
    // A child of the level's scope, so the tutorial can resolve the level's services. The
    // registered screens object is the one on which the tests raise events.
    scope = level->scope->CreateChild([this](engine::di::ContainerBuilder& builder) {
      TutorialManagerInstaller installer;
      installer._tutorialConfig = engine::Ref<TutorialConfig>(&configs.config);
      installer.Install(builder);
      builder.RegisterInstance(screens);
    });
    manager = scope->Resolve<TutorialManager>();
  }
  // Goes from the inside out: the manager handle, then the child scope, then the level that owns
  // its parent. The check lets it run before the first Start and several times in a row.
  void Stop() {
    manager.reset();
    if (scope) scope->Dispose();
    scope.reset();
    level.reset();
  }

  // An anchor made as a level object is: inactive until Load.
  template <class A = TutorialStepAnchor>
  A& Make(const std::string& step, std::vector<TutorialStepBehaviorPtr> behaviors = {}) {
    engine::GameObject* object = level->Make(step + " anchor");
    auto* anchor = object->AddComponent<A>();
    // The fields are set while the object is inactive. A test may fill in more of them before it
    // calls Load.
    anchor->_id = step;
    anchor->_tutorialStepBehaviors = std::move(behaviors);
    return *anchor;
  }
  // Injected and enabled; registered a frame later.
  void Load(TutorialStepAnchor& anchor) {
    // Injection precedes enabling, so that the anchor has its dependencies when it is enabled.
    // Without the frame at the end it would not be registered yet.
    scope->InjectGameObject(anchor.GetGameObject());
    anchor.GetGameObject().SetActive(true);
    level->World().Step();
  }
  template <class A = TutorialStepAnchor>
  A& Loaded(const std::string& step, std::vector<TutorialStepBehaviorPtr> behaviors = {}) {
    A& anchor = Make<A>(step, std::move(behaviors));
    Load(anchor);
    return anchor;
  }

  // "id:step" of every running sequence.
  std::string Running() const {
    // The entries keep the manager's order and are separated by one space, for example "A:a B:b";
    // with nothing running the text is empty.
    std::string out;
    for (const auto& running : manager->RunningSequences())
      out += (out.empty() ? "" : " ") + running.sequence->Id() + ":" + running.step;
    return out;
  }
  // Reads under the same key that Config gives the manager, and returns the stored text unparsed.
  std::string StoredText() { return level->saves->LoadKeyData<frame::TutorialSavesAlias>("Passed"); }
  // The list is stored as text inside the file's JSON, hence a string value and not a nested
  // array. Call it before Start, so that the new run finds the file.
  void WriteSaveFile(const std::string& storedText) {
    engine::Json file = {{"Passed", storedText}};
    // The stream is a temporary, so it is closed and flushed by the end of this statement.
    std::ofstream(folder.path() / "TutorialSavesAlias.save") << file.dump();
  }

  // Declared first and so destroyed last: the folder and the configuration outlast each level and
  // let a test run the game more than once.
  Folder folder{"tutorial"};
  Config configs;
  std::unique_ptr<Level> level;
  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<TutorialManager> manager;
  std::shared_ptr<UiManager> screens = std::make_shared<UiManager>();
};

// ---------------------------------------------------------------- configuration

TEST(TutorialSequenceTest, TheNextStepFollowsTheFirstOccurrence) {
  TutorialSequence sequence;
  // "a" occurs twice, but the lookup stops at the first, so its next step is "b" and the "c" after
  // the second is not reached from it. The last step, an unknown one and an empty id all give an
  // empty text.
  sequence._tutorialSteps = {"a", "b", "a", "c"};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", "b"}, {"b", "a"}, {"c", ""}, {"x", ""}, {"", ""}};
  for (const auto& [id, next] : cases) EXPECT_EQ(sequence.GetNextStep(id), next) << id;
}

// ---------------------------------------------------------------- the manager

TEST_F(TutorialTest, OnlySequencesNotStoredStartAndUnknownStoredIdsAreWrittenBack) {
  configs.Add("A", {"a"});
  configs.Add("B", {"b"});
  configs.Add("C", {"c1", "c2"});
  // "Gone" belongs to no configured sequence. It must survive loading and saving, so that progress
  // stored under an id is not dropped when the configuration lacks it.
  WriteSaveFile(R"({"$type":"List[[String]]","$values":["A","Gone","B"]})");
  Start();
  EXPECT_EQ(Running(), "C:c1");
  EXPECT_TRUE(manager->CheckSequenceCompletion("Gone"));

  manager->CompleteTutorialStep("c1");
  manager->CompleteTutorialStep("c2");
  const engine::Json stored = engine::ParseJson(StoredText());
  EXPECT_TRUE(stored.contains("$type"));
  // The newly passed "C" is appended and the stored order is kept.
  EXPECT_EQ(stored["$values"], engine::Json::parse(R"(["A","Gone","B","C"])"));

  Start();  // a second run reads the list back
  EXPECT_EQ(Running(), "");
  EXPECT_EQ(manager->PassedTutorialSequences(), (Names{"A", "Gone", "B", "C"}));
}

TEST_F(TutorialTest, AStoredTextThatCannotBeReadStartsWithNothingPassed) {
  configs.Add("A", {"a"});
  configs.Add("B", {"b"});
  // Three kinds of damage: text that is no JSON, a list whose elements have the wrong type, and
  // valid JSON that is not a list.
  for (const char* damaged : {"{not a list", R"({"$type":"List[[String]]","$values":[1,2]})", "\"A\""}) {
    WriteSaveFile(damaged);
    Start();
    EXPECT_EQ(Running(), "A:a B:b") << damaged;
    manager->CompleteTutorialStep("b");
    // The new list replaces the damaged text completely, with nothing carried over from it.
    EXPECT_EQ(engine::ParseJson(StoredText())["$values"], engine::Json::parse(R"(["B"])")) << damaged;
    // Start would stop the run too, but only after the next damaged file had been written.
    // Stopping here ends the run before that.
    Stop();
  }
}

TEST_F(TutorialTest, StepsMoveInOrderAndPassingRaisesBeforeTheListIsWritten) {
  configs.Add("S", {"a", "b"});
  Start();
  Loaded("a", {Traced("a")});
  Loaded("b", {Traced("b")});
  // A value that the storage does not give, so an event that was never raised differs from one
  // raised while nothing was stored.
  std::string storedAtEvent = "unset";
  manager->OnSequenceCompleted.Subscribe([&](const std::string& id) {
    g_trace.push_back("passed " + id);
    storedAtEvent = StoredText();
  });

  manager->CompleteTutorialStep("b");  // not current: ignored
  EXPECT_EQ(g_trace, (Names{"+a"}));
  manager->CompleteTutorialStep("a");
  EXPECT_EQ(Running(), "S:b");
  manager->CompleteTutorialStep("b");
  // The old step's anchors are deactivated before the next step's are activated, and the last
  // deactivation comes before the event.
  EXPECT_EQ(g_trace, (Names{"+a", "-a", "+b", "-b", "passed S"}));
  // Empty inside the handler: the list is saved after the event, so a subscriber that reads the
  // save still sees the earlier state.
  EXPECT_EQ(storedAtEvent, "");
  EXPECT_EQ(Running(), "");
  EXPECT_EQ(engine::ParseJson(StoredText())["$values"].back(), "S");
  manager->CompleteTutorialStep("b");  // passed: ignored
  EXPECT_EQ(g_trace.size(), 5u);
}

TEST_F(TutorialTest, ASharedStepMovesTheFirstSequenceAndDeactivatesItsAnchorsForBoth) {
  configs.Add("First", {"shared", "first"});
  configs.Add("Second", {"shared", "second"});
  Start();
  // Two anchors with the same step id; both belong to the step and both are run.
  auto& one = Loaded("shared", {Traced("one")});
  Loaded("shared", {Traced("two")});
  EXPECT_EQ(g_trace, (Names{"+one", "+two"}));  // once each, for the first sequence
  EXPECT_EQ(manager->GetTutorialSequence("shared")->Id(), "First");

  manager->CompleteTutorialStep("shared");
  // A single completion moves one sequence. "Second" stays at the shared step even though the
  // anchors of that step have just been deactivated.
  EXPECT_EQ(Running(), "First:first Second:shared");
  EXPECT_EQ(g_trace, (Names{"+one", "+two", "-one", "-two"}));
  EXPECT_FALSE(one.IsActivated());
}

TEST_F(TutorialTest, AnAnchorIsListedOnceAndUnregisteringLeavesItActivated) {
  configs.Add("S", {"a", "b"});
  Start();
  auto& anchor = Loaded("a", {Traced("a")});
  // A repeated registration neither adds an entry nor runs the behaviours again.
  manager->RegisterTutorialAnchor(anchor);
  EXPECT_EQ(manager->Anchors().size(), 1u);
  EXPECT_EQ(g_trace, (Names{"+a"}));

  // Disabling takes the anchor off the list but does not deactivate it, so no "-a" appears.
  anchor.GetGameObject().SetActive(false);
  EXPECT_TRUE(manager->Anchors().empty());
  EXPECT_TRUE(anchor.IsActivated());
  EXPECT_EQ(g_trace, (Names{"+a"}));
  anchor.GetGameObject().SetActive(true);
  level->World().Step();
  // The second "+a" comes with no "-a" in between, so a step behaviour has to cope with being
  // activated twice in a row.
  EXPECT_EQ(g_trace, (Names{"+a", "+a"}));  // the behaviours run again
}

TEST_F(TutorialTest, ASequenceWithoutStepsOrListedTwiceIsRefusedAndTheOthersStart) {
  std::vector<std::string> errors;
  // The sink captures a local list by reference, so the previous sink is put back before that list
  // goes out of scope.
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  configs.Add("Empty", {});
  TutorialSequence& twice = configs.Add("Twice", {"t"});
  // The second listing is refused while the first keeps running, so an error for it and one for
  // the empty sequence make 2.
  configs.List(twice);
  configs.Add("Later", {"l"});
  Start();
  engine::Log::SetSink(previous);
  EXPECT_EQ(Running(), "Twice:t Later:l");
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(TutorialTest, ACompletionInsideAnActivationLeavesNoAnchorOfTheFinishedStepActivated) {
  configs.Add("S", {"a", "b", "c"});
  Start();
  Loaded("a", {Traced("a")});
  // Registered before the other anchor of "b", so it is activated first and finishes the step
  // before that one has its turn.
  Loaded<TutorialStepAutoAnchor>("b", {Traced("b1")});  // delay 0: completes inside its activation
  auto& late = Loaded("b", {Traced("b2")});
  Loaded("c", {Traced("c")});

  manager->CompleteTutorialStep("a");
  EXPECT_EQ(Running(), "S:c");
  EXPECT_FALSE(late.IsActivated());
  // The "-b2" has no "+b2" before it: finishing a step deactivates each of its anchors, activated
  // or not. When the nested completion returns, the outer activation must notice that the step has
  // moved on and leave b2 alone.
  EXPECT_EQ(g_trace, (Names{"+a", "-a", "+b1", "-b1", "-b2", "+c"}));
}

TEST_F(TutorialTest, AnAnchorDestroyedDuringItsStepUndoesItsChangesButDisablingDoesNot) {
  configs.Add("S", {"slow", "next"});
  Start();
  engine::GameObject* labelObject = level->Make("Hint");
  auto* label = labelObject->AddComponent<engine::ui::TextLabel>();
  auto timescale = std::make_shared<TutorialStepChangeTimescale>();
  timescale->_activateTimescale = 0.25f;
  auto text = std::make_shared<TutorialStepSetText>();
  text->_tmpText = engine::Ref<engine::ui::TextLabel>(label);
  text->_text = "Slow down";
  text->_autoReset = true;
  // The text comes before the time scale on purpose of the order checked below: when its label is
  // gone, the reset of the text must not keep the time scale from being undone.
  auto& anchor = Loaded("slow", {text, timescale});
  EXPECT_EQ(engine::Time::TimeScale(), 0.25f);
  EXPECT_EQ(label->Text(), "Slow down");

  // Disabling leaves the step's changes in force, so the game stays slowed down.
  anchor.GetGameObject().SetActive(false);
  level->World().Step();
  EXPECT_EQ(engine::Time::TimeScale(), 0.25f);

  // The level goes: the label first, then the anchor.
  engine::Object::Destroy(labelObject);
  level->World().Step();
  engine::Object::Destroy(&anchor.GetGameObject());
  level->World().Step();
  // The scale is back at 1 although the text step's label was destroyed a frame earlier.
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  // Losing its anchor does not complete a step; it stays current and can be taken up by another
  // anchor.
  EXPECT_EQ(Running(), "S:slow");
}

// ---------------------------------------------------------------- the anchors

TEST_F(TutorialTest, TheAutoAnchorCompletesAtOnceForNoDelayAndInRealTimeOtherwise) {
  configs.Add("Now", {"now", "after now"});
  configs.Add("Later", {"later", "after later"});
  Start();
  // With game time stopped, the delayed anchor can finish only if it counts real time.
  engine::Time::SetTimeScale(0);
  auto& now = Make<TutorialStepAutoAnchor>("now");
  auto& later = Make<TutorialStepAutoAnchor>("later");
  later._delay = 2;
  // Loaded before "now", so the anchor of the following step is already registered when the
  // completion comes.
  Loaded("after now", {Traced("after now")});
  Load(now);
  EXPECT_EQ(Running(), "Now:after now Later:later");
  EXPECT_EQ(g_trace, (Names{"+after now"}));  // in the same call

  Load(later);
  // 110 frames fall short of the delay of 2 seconds, and the 12 after them go past it.
  level->World().StepFrames(110);
  EXPECT_EQ(Running(), "Now:after now Later:later");
  level->World().StepFrames(12);
  EXPECT_EQ(Running(), "Now:after now Later:after later");
}

TEST_F(TutorialTest, TheItemReceivingAnchorCountsItsItemsFromActivation) {
  struct Case {
    bool includeExisting;
    int existing;
    bool atOnce;
    int moreNeeded;
  };
  // The amount is 10 throughout. 12 existing items are enough at once; 4 counted ones leave 10 - 4
  // = 6; 4 uncounted ones leave the full 10.
  const std::vector<Case> cases = {{true, 12, true, 0}, {true, 4, false, 6}, {false, 4, false, 10}};
  for (std::size_t i = 1; i <= cases.size(); ++i)
    configs.Add(std::to_string(i), {"take" + std::to_string(i), "done" + std::to_string(i)});
  Start();
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = std::to_string(++n);
    auto& container = level->Container("Backpack" + id);
    // Added before the anchor is loaded, so these items are the existing ones that the flag
    // includes or leaves out.
    container.AddItem("Bricks", c.existing, true);
    auto& anchor = Make<TutorialStepItemReceivingAnchor>("take" + id);
    anchor._itemContainerId = "Backpack" + id;
    anchor._itemDataId = "Bricks";
    anchor._amount = 10;
    anchor._includeExistingItems = c.includeExisting;
    Load(anchor);
    // The step is current for as long as a running sequence can be found for it; once it is
    // completed the lookup comes back empty.
    auto step = [&] { return manager->GetTutorialSequence("take" + id) ? "take" : "done"; };
    EXPECT_EQ(step(), c.atOnce ? "done" : "take") << id;
    if (c.atOnce) continue;
    // Another item, in an amount that would be enough, must not count. The bricks then stop one
    // short, so the single one after them is what completes the step.
    container.AddItem("Wood", 50, true);
    container.AddItem("Bricks", c.moreNeeded - 1, true);
    EXPECT_EQ(step(), "take") << id;
    container.AddItem("Bricks", 1, true);
    EXPECT_EQ(step(), "done") << id;
  }
}

TEST_F(TutorialTest, TheItemReceivingAnchorFindsAContainerRegisteredAfterIt) {
  configs.Add("S", {"first", "take", "done"});
  Start();
  auto& anchor = Make<TutorialStepItemReceivingAnchor>("take");
  anchor._itemContainerId = "Late";
  anchor._itemDataId = "Bricks";
  anchor._amount = 2;
  Load(anchor);  // logs that the container does not exist
  auto& container = level->Container("Late");
  // The anchor was registered while "first" was current and is activated here. The container
  // exists by now, so it has to be looked up at activation and not just when the anchor loads.
  manager->CompleteTutorialStep("first");
  container.AddItem("Bricks", 2, true);
  EXPECT_EQ(Running(), "S:done");
}

TEST_F(TutorialTest, AnAnchorActivatedAgainWatchesOnce) {
  configs.Add("S", {"take", "build", "done"});
  Start();
  auto& container = level->Container("Backpack");
  auto& take = Make<TutorialStepItemReceivingAnchor>("take");
  take._itemContainerId = "Backpack";
  take._itemDataId = "Bricks";
  take._amount = 5;
  Load(take);
  auto& build = Make<TutorialStepDiscoveringAnchor>("build");
  std::vector<gameplay::DiscoverableObject*> floors;
  for (int i = 0; i < 2; ++i) {
    floors.push_back(level->Make("Floor")->AddComponent<gameplay::DiscoverableObject>());
    build._discoverableObjects.emplace_back(floors.back());
  }
  Load(build);

  // Disabled and enabled during the step: activated a second time.
  for (TutorialStepAnchor* anchor : std::vector<TutorialStepAnchor*>{&take, &build}) {
    // "take" is current and gets activated a second time. "build" is merely registered again,
    // since its step has not come yet.
    anchor->GetGameObject().SetActive(false);
    anchor->GetGameObject().SetActive(true);
  }
  level->World().Step();
  // A doubled subscription would count 3 bricks as 6 and finish the step. Counted once, 5 - 3
  // leaves 2.
  container.AddItem("Bricks", 3, true);
  EXPECT_EQ(take.ItemsLeftAmount(), 2);
  EXPECT_EQ(Running(), "S:take");
  container.AddItem("Bricks", 2, true);
  EXPECT_EQ(Running(), "S:build");

  // Now "build" is current and is activated twice in its turn. If the first floor were counted
  // twice, it would already complete the step for two floors.
  build.GetGameObject().SetActive(false);
  build.GetGameObject().SetActive(true);
  level->World().Step();
  floors[0]->Discover();
  EXPECT_EQ(build.DiscoveredObjectsAmount(), 1);
  EXPECT_EQ(Running(), "S:build");
  floors[1]->Discover();
  EXPECT_EQ(Running(), "S:done");
}

TEST_F(TutorialTest, TheDiscoveringAnchorCountsBuiltObjectsAndLaterDiscoveries) {
  configs.Add("Built", {"built", "after built"});
  configs.Add("Three", {"three", "after three"});
  configs.Add("None", {"none", "after none"});
  Start();
  auto floor = [&] { return level->Make("Floor")->AddComponent<gameplay::DiscoverableObject>(); };
  auto& built = Make<TutorialStepDiscoveringAnchor>("built");
  auto* ready = floor();
  // Discovered before the anchor is loaded, so no event will come for it; the anchor has to look
  // at the object's state.
  ready->Discover();
  built._discoverableObjects.emplace_back(ready);
  auto& three = Make<TutorialStepDiscoveringAnchor>("three");
  std::vector<gameplay::DiscoverableObject*> floors = {floor(), floor(), floor()};
  // One of three is done in advance, so two discoveries are left and the first of them must not be
  // enough.
  floors[0]->Discover();
  for (auto* f : floors) three._discoverableObjects.emplace_back(f);
  Load(built);
  Load(three);
  Loaded<TutorialStepDiscoveringAnchor>("none");  // nothing listed: done at once
  EXPECT_EQ(Running(), "Built:after built Three:three None:after none");
  floors[1]->Discover();
  EXPECT_EQ(Running(), "Built:after built Three:three None:after none");
  floors[2]->Discover();
  EXPECT_EQ(Running(), "Built:after built Three:after three None:after none");
}

TEST_F(TutorialTest, ClickAnchorsCompleteOnTheirClickAndStopListeningAfterwards) {
  configs.Add("S", {"click", "press", "done"});
  Start();
  auto& click = Make<TutorialStepInteractableAnchor>("click");
  auto* interactable = level->Make("Target")->AddComponent<units::Interactable>();
  click._interactable = engine::Ref<units::Interactable>(interactable);
  Load(click);
  auto& press = Make<TutorialStepUnityButtonAnchor>("press");
  auto* button = level->Make("Button")->AddComponent<engine::ui::Button>();
  press._button = engine::Ref<engine::ui::Button>(button);
  Load(press);

  // The button's anchor is loaded but its step is not current, so it does not listen yet. An early
  // click would have no effect.
  EXPECT_FALSE(button->onClick.HasSubscribers());
  interactable->OnPointerClick.Raise();
  EXPECT_EQ(Running(), "S:press");
  // The subscription goes as soon as the step is completed, even though that happens while the
  // same event is being raised.
  EXPECT_FALSE(interactable->OnPointerClick.HasSubscribers());
  button->onClick.Raise();
  EXPECT_EQ(Running(), "S:done");
  EXPECT_FALSE(button->onClick.HasSubscribers());
}

TEST_F(TutorialTest, TheRoomAnchorLooksAPhysicsStepAndAFrameAfterActivationAndOnlyWhileActivated) {
  configs.Add("Free", {"free", "after free"});
  configs.Add("Busy", {"busy", "after busy"});
  configs.Add("Gone", {"gone", "after gone"});
  Start();
  auto room = [&](const std::string& step, bool reserved) {
    auto* floor = level->Make("Floor")->AddComponent<gameplay::DiscoverableObject>();
    floor->Discover();
    // The reserved marker is what holds this anchor back: the floor is discovered in both
    // variants.
    if (reserved) floor->AddAttribute<EffectsTag, gameplay::ReservedEffectAttribute>();
    auto& anchor = Make<TutorialStepRoomCompletedAnchor>(step);
    anchor._discoverableObject = engine::Ref<gameplay::DiscoverableObject>(floor);
    return std::make_pair(&anchor, floor);
  };
  auto current = [&](const std::string& step) { return static_cast<bool>(manager->GetTutorialSequence(step)); };

  auto [free, freeFloor] = room("free", false);
  Load(*free);
  EXPECT_TRUE(current("free"));  // built and free, yet not at once
  level->World().StepFrames(3);
  EXPECT_FALSE(current("free"));

  auto [busy, busyFloor] = room("busy", true);
  Load(*busy);
  level->World().StepFrames(5);
  EXPECT_TRUE(current("busy"));
  // Once it is watching, the anchor reacts to the removal itself, so the step is completed with no
  // further frame.
  busyFloor->RemoveAttribute<EffectsTag, gameplay::ReservedEffectAttribute>();
  EXPECT_FALSE(current("busy"));

  // Deactivated before its wait ended: it never starts watching.
  auto [gone, goneFloor] = room("gone", true);
  Load(*gone);
  // Load has run a single frame, so the wait is still pending when the step is left.
  manager->CompleteTutorialStep("gone");
  level->World().StepFrames(5);
  // The wait has run out by now. Had it gone on after the deactivation, the anchor would have
  // subscribed to a floor whose step is over.
  EXPECT_FALSE(goneFloor->OnAttributeRemoved.HasSubscribers());
  EXPECT_FALSE(freeFloor->OnAttributeRemoved.HasSubscribers());
}

// A marker of its own class, derived from the moving one.
class FastMovingEffect : public units::MovingEffectAttribute {};

TEST_F(TutorialTest, TheElevatorAndUpgradesAnchorsCompleteOnTheirMarkerOrScreenAlone) {
  configs.Add("S", {"ride", "retire", "shop", "done"});
  Start();
  auto* elevator = level->Make("Elevator")->AddComponent<gameplay::Elevator>();
  for (const char* step : {"ride", "retire"}) {
    // The two anchor classes differ, so one branch is cast to their common base to give the
    // conditional a single reference type.
    TutorialStepElevatorAnchor& anchor = std::string(step) == "ride"
                                             ? static_cast<TutorialStepElevatorAnchor&>(Make<TutorialStepElevatorUseAnchor>(step))
                                             : Make<TutorialStepElevatorDisappearAnchor>(step);
    anchor._elevator = engine::Ref<gameplay::Elevator>(elevator);
    Load(anchor);
  }
  Loaded<TutorialStepUpgradesShowedAnchor>("shop");

  elevator->AddAttribute<fundamentals::VariablesTag, units::MovingEffectAttribute>();  // another tag
  elevator->AddAttribute<EffectsTag, gameplay::CompletedEffectAttribute>();            // not this step's
  EXPECT_EQ(Running(), "S:ride");
  // The marker is matched by class including derived ones, since this is not the moving effect
  // itself.
  elevator->AddAttribute<EffectsTag, FastMovingEffect>();
  // The completed marker added earlier is still on the elevator, yet "retire" stays current: a
  // marker present before activation does not count.
  EXPECT_EQ(Running(), "S:retire");
  // Taken off and added again, because the step waits for the adding and not for the marker's
  // presence.
  elevator->RemoveAttribute<EffectsTag, gameplay::CompletedEffectAttribute>();
  elevator->AddAttribute<EffectsTag, gameplay::CompletedEffectAttribute>();
  EXPECT_EQ(Running(), "S:shop");
  // Both elevator anchors have dropped their subscriptions by the time their steps are over.
  EXPECT_FALSE(elevator->OnAttributeAdded.HasSubscribers());

  auto* other = level->Make("NextLevel")->AddComponent<NextLevelScreen>();
  auto* upgrades = level->Make("Upgrades")->AddComponent<PlayerUpgradesScreen>();
  // A different screen is displayed first, to show that the anchor checks which element the event
  // carries.
  screens->OnUiElementDisplayed.Raise(*other);
  EXPECT_EQ(Running(), "S:shop");
  screens->OnUiElementDisplayed.Raise(*upgrades);
  EXPECT_EQ(Running(), "S:done");
  EXPECT_FALSE(screens->OnUiElementDisplayed.HasSubscribers());
}

}  // namespace
