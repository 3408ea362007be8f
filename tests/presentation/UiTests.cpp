// Animation relays, layout fitters and the typer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/events/InspectorEvent.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "presentation/RegisterTypes.h"
#include "presentation/ui/AnimationRelays.h"
#include "presentation/ui/LayoutFitters.h"
#include "presentation/ui/TextMeshProTyper.h"

using namespace engine;
using namespace presentation;

namespace {

// Drives the animation relays, the layout fitters and the typer inside a World that is stepped by
// hand, so elapsed time is counted in frames. The fixture registers the presentation types and
// holds the world; the tests put components on objects of that world, wire them through setters,
// then call or step them. Results are read back as sizes, or as strings that event handlers append
// in the order they are raised. TyperTest extends the fixture with a label and a typer prepared
// before its tests. The expected frame numbers rest on steps of a sixtieth of a second.
class UiTest : public ::testing::Test {
 protected:
  // Has to run before Relayed, whose JSON names the behaviour by a type string. TyperTest inherits
  // it, so it runs again for that suite and must tolerate a second call in one process.
  static void SetUpTestSuite() { presentation::RegisterTypes(); }
  World world;
};

// ---------------------------------------------------------------- relays

AnimatorState Relayed(const std::string& name, AnimatorConditionMode mode) {
  AnimatorState state;
  state.name = name;
  // The state's name doubles as the behaviour's id, which is how the reports heard below can say
  // which state they concern.
  state.behaviours.push_back(FromJson<std::shared_ptr<StateMachineBehaviour>>(
      Json{{"$type", "Implementations.Presentation.AnimationBehaviour, Presentation"}, {"_id", name}}));
  AnimatorTransition leave;
  leave.destination = name == "Idle" ? "Run" : "Idle";
  // Six frames at 60 a second. The relay test depends on this being longer than one Step and
  // shorter than 0.15 s.
  leave.duration = 0.1f;
  leave.conditions = {{mode, "MovementSpeed", 0.5f}};
  state.transitions = {leave};
  return state;
}

TEST_F(UiTest, TheControllerRelaysTheFourReportsAndDropsAFinishOvertakenByTheOppositeStart) {
  AnimatorController controller;
  AnimatorParameter speed;
  speed.name = "MovementSpeed";
  controller.parameters = {speed};
  AnimatorLayer layer;
  layer.states = {Relayed("Idle", AnimatorConditionMode::Greater), Relayed("Run", AnimatorConditionMode::Less)};
  controller.layers = {layer};
  controller.Validate();

  GameObject* object = world.CreateObject("Hero");
  auto* animator = object->AddComponent<Animator>();
  animator->SetController(Ref<AnimatorController>(controller));
  auto* relays = object->AddComponent<AnimationsController>();
  relays->SetAnimator(Ref<Animator>(animator));
  std::shared_ptr<di::Container> scope = di::ContainerBuilder().Build();
  scope->InjectGameObject(*object);
  ASSERT_EQ(relays->Behaviours().size(), 2u);
  std::vector<std::string> heard;
  relays->OnAnimationStartEnter += [&](const std::string& id) { heard.push_back("start enter " + id); };
  relays->OnAnimationFinishEnter += [&](const std::string& id) { heard.push_back("finish enter " + id); };
  relays->OnAnimationStartExit += [&](const std::string& id) { heard.push_back("start exit " + id); };
  relays->OnAnimationFinishExit += [&](const std::string& id) { heard.push_back("finish exit " + id); };

  // The entry state is not reached through a transition, so its start and finish both arrive
  // without the 0.1 s wait.
  world.StepFrames(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"start enter Idle", "finish enter Idle"}));

  heard.clear();
  relays->SetValue("MovementSpeed", 1);  // an int sets the float
  EXPECT_EQ(animator->GetFloat("MovementSpeed"), 1.0f);
  // The value is stored by the parameter's declared type, so reading it as an integer still gives
  // 0.
  EXPECT_EQ(animator->GetInteger("MovementSpeed"), 0);
  world.Step();
  EXPECT_EQ(heard, (std::vector<std::string>{"start exit Idle", "start enter Run"}));
  // Nine frames, enough to outlast the six of the transition and bring both finishes.
  world.StepSeconds(0.15);
  EXPECT_EQ(heard, (std::vector<std::string>{"start exit Idle", "start enter Run", "finish exit Idle",
                                             "finish enter Run"}));

  // Back to Idle, and to Run again before Idle's entering has ended.
  heard.clear();
  // 0 is below Run's threshold of 0.5, so the single step that follows begins the way back and
  // leaves most of the transition still to run.
  relays->SetValue("MovementSpeed", 0.0f);
  world.Step();
  InspectorEvent fromData;
  // The same setter reached by name with JSON arguments; the integer 2 must again set the float,
  // this time in the middle of a transition.
  fromData.AddCall(Ref<Object>(relays), "SetValue", Json::array({"MovementSpeed", 2}));
  fromData.Invoke();
  world.StepSeconds(0.3);
  // "finish exit Run" and "finish enter Idle" are absent: Run was entered and Idle left again
  // before those finishes were due.
  EXPECT_EQ(heard, (std::vector<std::string>{"start exit Run", "start enter Idle", "start exit Idle",
                                             "start enter Run", "finish exit Idle", "finish enter Run"}));
  EXPECT_EQ(animator->CurrentStateName(0), "Run");
}

// ---------------------------------------------------------------- fitters

TEST_F(UiTest, TheGridFitterGrowsTheStatedAxisByWholeLines) {
  using Constraint = ui::GridLayoutGroup::Constraint;
  struct Case {
    Constraint constraint;
    // Columns or rows, depending on the constraint.
    int count;
    // Handed to the fitter as a number; the grid object has no children here. A negative number
    // leaves the size as it was.
    int elements;
    Vector2 expected;
  };
  // Cells 50 x 100, spacing 4 x 10, padding left 3, right 7, top 5, bottom 5; the
  // rectangle starts at 80 x 90.
  const Case cases[] = {
      {Constraint::FixedColumnCount, 3, 7, {80, 340}},  {Constraint::FixedColumnCount, 3, 0, {80, 10}},
      {Constraint::FixedColumnCount, 3, 3, {80, 120}},  {Constraint::FixedColumnCount, 3, -1, {80, 90}},
      {Constraint::FixedRowCount, 2, 5, {172, 90}},     {Constraint::FixedRowCount, 4, 1, {64, 90}},
      {Constraint::Flexible, 2, 5, {80, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.constraint) << " " << c.count << " " << c.elements);
    GameObject* object = world.CreateObject("Grid");
    auto* rect = object->AddComponent<ui::RectTransform>();
    rect->SetSizeDelta({80, 90});
    auto* grid = object->AddComponent<ui::GridLayoutGroup>();
    grid->SetCellSize({50, 100});
    grid->SetSpacing({4, 10});
    grid->SetPadding({3, 7, 5, 5});
    grid->SetConstraint(c.constraint);
    grid->SetConstraintCount(c.count);
    auto* fitter = object->AddComponent<GridLayoutSizeFitter>();
    fitter->SetTargets(Ref<ui::GridLayoutGroup>(grid), Ref<ui::RectTransform>(rect));
    LogCapture log;
    // Spacing is counted once per line, the last included. Seven elements in 3 columns make 3
    // rows: 3 * (100 + 10) + 10 of padding = 340. Five in 2 rows make 3 columns: 3 * (50 + 4) + 10
    // = 172.
    fitter->FitToContent(c.elements);
    EXPECT_EQ(rect->SizeDelta(), c.expected);
    // Only the flexible case logs; the negative count is ignored silently.
    EXPECT_EQ(log.Count("a flexible grid cannot be fitted"), c.constraint == Constraint::Flexible ? 1u : 0u);
  }
}

TEST_F(UiTest, TheVerticalFitterSumsTheDirectActiveRowsAndNotWhatTheyHold) {
  struct Case {
    std::vector<float> rows;
    int inactive;   // rows switched off, from the end
    int nested;     // rectangles inside each row (its label, its image)
    float expected;
  };
  // Spacing 6, padding top 4, bottom 8; the panel is 120 wide.
  const Case cases[] = {
      {{}, 0, 0, 12},
      {{40, 60}, 0, 0, 40 + 60 + 12 + 12},
      {{40, 60}, 0, 2, 40 + 60 + 12 + 12},
      {{40, 60, 30}, 1, 2, 40 + 60 + 12 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows.size() << " rows, " << c.nested << " nested");
    GameObject* panel = world.CreateObject("Panel");
    auto* rect = panel->AddComponent<ui::RectTransform>();
    rect->SetSizeDelta({120, 0});
    auto* group = panel->AddComponent<ui::VerticalLayoutGroup>();
    group->SetSpacing(6);
    group->SetPadding({0, 0, 4, 8});
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      GameObject* row = world.CreateObject("Row", &panel->GetTransform());
      row->AddComponent<ui::RectTransform>()->SetSizeDelta({120, c.rows[i]});
      for (int n = 0; n < c.nested; ++n)
        world.CreateObject("Part", &row->GetTransform())->AddComponent<ui::RectTransform>()->SetSizeDelta({20, 25});
      // With three rows and one inactive, index 2 is switched off, and neither its height of 30
      // nor its spacing may count.
      if (static_cast<int>(i) >= static_cast<int>(c.rows.size()) - c.inactive) row->SetActive(false);
    }
    world.CreateObject("Plain", &panel->GetTransform());  // no rectangle: not a row
    auto* fitter = panel->AddComponent<VerticalLayoutSizeFitter>();
    fitter->SetTargets(Ref<ui::VerticalLayoutGroup>(group), Ref<ui::RectTransform>(rect));
    fitter->FitToContent();
    // Two active rows give 40 + 60, plus 6 of spacing for each and 12 of padding: 124. With no
    // rows only the padding is left. The width stays at 120.
    EXPECT_EQ(rect->SizeDelta(), Vector2(120, c.expected));
  }
}

// ---------------------------------------------------------------- typer

class TyperTest : public UiTest {
 protected:
  void SetUp() override {
    GameObject* object = world.CreateObject("Hint");
    label = object->AddComponent<ui::TextLabel>();
    label->SetText("H<b>ell</b>o");  // five characters laid out
    typer = object->AddComponent<TextMeshProTyper>();
    typer->SetText(Ref<ui::TextLabel>(label), 0.1f);
    typer->OnTypingStart += [this] { events.push_back("start at " + Now()); };
    typer->OnTypingEnd += [this] { events.push_back("end at " + Now() + " showing " + Shown()); };
  }
  // Adding 0.5 before the cast rounds to the nearest frame, so a time slightly under a frame
  // boundary is not reported one frame early.
  static std::string Now() { return std::to_string(static_cast<int>(Time::UnscaledTimeAsDouble() * 60 + 0.5)); }
  std::string Shown() const { return std::to_string(label->VisibleCharacterCount()); }

  ui::TextLabel* label = nullptr;
  TextMeshProTyper* typer = nullptr;
  std::vector<std::string> events;
};

TEST_F(TyperTest, TypesACharacterPerDelayOfRealTimeWhileTheGameIsPaused) {
  // Stops scaled time, so progress below can come only from the unscaled clock.
  Time::SetTimeScale(0);
  typer->StartTyping();
  // The text is hidden at once, while the start event waits for the next step.
  EXPECT_EQ(label->VisibleCharacterCount(), 0);
  world.Step();  // frame 1
  EXPECT_EQ(events, (std::vector<std::string>{"start at 1"}));
  EXPECT_TRUE(typer->IsTyping());
  EXPECT_EQ(label->VisibleCharacterCount(), 1);
  world.StepFrames(6);  // 0.1 s later
  EXPECT_EQ(label->VisibleCharacterCount(), 2);
  // Characters appear at frames 1, 7, 13, 19 and 25; the end follows six frames after the last, at
  // 31.
  world.StepFrames(24);  // the fifth character, then one more delay
  EXPECT_EQ(events, (std::vector<std::string>{"start at 1", "end at 31 showing 5"}));
  EXPECT_FALSE(typer->IsTyping());
}

TEST_F(TyperTest, AStartWhileTypingEndsTheTypingAndStartsOverAndASkipShowsEverything) {
  typer->StartTyping();
  world.StepFrames(10);
  // By frame 10 the characters of frames 1 and 7 are out and the third is not due until 13, hence
  // 2 in the end event.
  typer->StartTyping();
  EXPECT_EQ(events.back(), "end at 10 showing 2");  // raised before the rest is shown
  EXPECT_EQ(label->VisibleCharacterCount(), 0);
  world.StepFrames(2);
  EXPECT_EQ(events.back(), "start at 11");
  EXPECT_EQ(label->VisibleCharacterCount(), 1);

  typer->SkipTyping();
  EXPECT_EQ(events.back(), "end at 12 showing 1");
  typer->SkipTyping();  // nothing under way: no second end
  // Leaves time for a leftover run to raise further events, which the count of two starts and two
  // ends would reveal.
  world.StepSeconds(1);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(label->VisibleCharacterCount(), 5);

  // Disabling skips too.
  typer->StartTyping();
  world.StepFrames(3);
  // Adds the third start and end pair, and the whole text shows without another step.
  typer->SetEnabled(false);
  EXPECT_FALSE(typer->IsTyping());
  EXPECT_EQ(events.size(), 6u);
  EXPECT_EQ(label->VisibleCharacterCount(), 5);
}

}  // namespace
