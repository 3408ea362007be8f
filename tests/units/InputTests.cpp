// Touch input: the action asset, the "Pointer" composite, finger slots, the
// Interactable's click and hold, and the input manager's routing of touches to screen
// elements and world objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/World.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/DataManagerInstaller.h"
#include "units/RegisterTypes.h"
#include "units/input/InputManager.h"
#include "units/input/InputManagerInstaller.h"
#include "units/input/Interactable.h"
#include "units/input/TouchControls.h"

using namespace units;
using engine::GameObject;
using engine::Vector2;
using engine::input::InputSystem;
using engine::input::TouchPhase;
using Trace = std::vector<std::string>;

namespace {

// Records every event of an Interactable as "<name>.<event>".
void Record(Interactable& target, const std::string& name, Trace& trace) {
  // Each lambda copies the name but keeps only a reference to the trace, so the trace must stay
  // alive as long as the target can still raise events.
  target.OnPointerEnter.Subscribe([&trace, name] { trace.push_back(name + ".enter"); });
  target.OnPointerMove.Subscribe([&trace, name] { trace.push_back(name + ".move"); });
  target.OnPointerExit.Subscribe([&trace, name] { trace.push_back(name + ".exit"); });
  target.OnPointerDown.Subscribe([&trace, name] { trace.push_back(name + ".down"); });
  target.OnPointerDrag.Subscribe([&trace, name] { trace.push_back(name + ".drag"); });
  target.OnPointerHold.Subscribe([&trace, name] { trace.push_back(name + ".hold"); });
  target.OnPointerUp.Subscribe([&trace, name] { trace.push_back(name + ".up"); });
  target.OnPointerClick.Subscribe([&trace, name] { trace.push_back(name + ".click"); });
}

// ---------------------------------------------------------------- the action asset

TEST(TouchControlsTest, AssetHoldsTheBasicMapWithTenPointerActions) {
  units::RegisterTypes();
  engine::World world;
  TouchControls controls;
  const auto& maps = controls.Asset().ActionMaps();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->Name(), "Basic");
  const auto& actions = maps[0]->Actions();
  ASSERT_EQ(actions.size(), 10u);
  // Action names count from 1 while list positions and Touch(i) count from 0, so "Touch #1" is
  // actions[0] and Touch(0). Comparing addresses shows that the accessor hands out the very action
  // held by the map, not an equal copy.
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const engine::input::InputAction& action = *actions[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(action.Name(), "Touch #" + std::to_string(n));
    EXPECT_EQ(&action, &controls.Basic().Touch(n - 1));
    EXPECT_EQ(action.Type(), engine::input::InputActionType::Value);
    EXPECT_EQ(action.ExpectedControlType(), "");
    EXPECT_EQ(action.Processors(), "");
    EXPECT_EQ(action.Interactions(), "");
    EXPECT_TRUE(action.InitialStateCheck());

    std::vector<const engine::input::InputBinding*> bindings = action.Bindings();
    // One composite entry plus four finger parts make 5. The first action adds four mouse parts to
    // that same composite, giving 1 + 4 + 4 = 9; a second composite of its own for the mouse would
    // make 10.
    ASSERT_EQ(bindings.size(), n == 1 ? 9u : 5u);
    EXPECT_TRUE(bindings[0]->isComposite);
    EXPECT_EQ(bindings[0]->path, "Pointer");
    EXPECT_EQ(bindings[0]->groups, "");
    // The device path is zero-based too: "Touch #1" reads touch0 and "Touch #10" reads touch9.
    std::string finger = "<Touchscreen>/touch" + std::to_string(n - 1) + "/";
    // The two lists run in parallel. Only the first pair differs: the composite's "contact" part
    // is fed by the device control called "press".
    const char* parts[] = {"contact", "position", "delta", "pressure"};
    const char* touchControls[] = {"press", "position", "delta", "pressure"};
    for (int p = 0; p < 4; ++p) {
      // Index 0 is the composite itself, so part p sits at p + 1.
      const engine::input::InputBinding& part = *bindings[static_cast<std::size_t>(p + 1)];
      EXPECT_TRUE(part.isPartOfComposite);
      EXPECT_EQ(part.name, parts[p]);
      EXPECT_EQ(part.path, finger + touchControls[p]);
      EXPECT_EQ(part.groups, "");
    }
  }
  const char* mouse[] = {"<Mouse>/leftButton", "<Mouse>/position", "<Mouse>/delta", "<Mouse>/pressure"};
  std::vector<const engine::input::InputBinding*> first = actions[0]->Bindings();
  for (int p = 0; p < 4; ++p) {
    // The mouse parts follow the composite (0) and the finger parts (1 to 4), so they take indices
    // 5 to 8. Unlike the finger parts, which have no group, they belong to "Keyboard&Mouse".
    EXPECT_EQ(first[static_cast<std::size_t>(p + 5)]->path, mouse[p]);
    EXPECT_EQ(first[static_cast<std::size_t>(p + 5)]->groups, "Keyboard&Mouse");
    EXPECT_TRUE(first[static_cast<std::size_t>(p + 5)]->isPartOfComposite);
  }
}

TEST(TouchControlsTest, AssetHoldsTheFiveControlSchemesWithRequiredDevices) {
  units::RegisterTypes();
  TouchControls controls;
  struct Expected {
    const char* name;
    std::vector<std::string> devices;
  };
  // The schemes are compared by index, so their order in the asset is part of what is checked, as
  // is the order of devices within a scheme.
  std::vector<Expected> expected = {{"Keyboard&Mouse", {"<Keyboard>", "<Mouse>"}},
                                    {"Gamepad", {"<Gamepad>"}},
                                    {"Touch", {"<Touchscreen>"}},
                                    {"Joystick", {"<Joystick>"}},
                                    {"XR", {"<XRController>"}}};
  const auto& schemes = controls.ControlSchemes();
  // A fatal assertion, because the loop indexes both lists with the same i and a longer scheme
  // list would read past the end of the expected one.
  ASSERT_EQ(schemes.size(), expected.size());
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(schemes[i].name, expected[i].name);
    // The binding group repeats the scheme's name. For the first scheme this is the same
    // "Keyboard&Mouse" string that the mouse parts of "Touch #1" carry as their group.
    EXPECT_EQ(schemes[i].bindingGroup, expected[i].name);
    ASSERT_EQ(schemes[i].devices.size(), expected[i].devices.size());
    for (std::size_t d = 0; d < schemes[i].devices.size(); ++d) {
      EXPECT_EQ(schemes[i].devices[d].devicePath, expected[i].devices[d]);
      EXPECT_FALSE(schemes[i].devices[d].isOptional);
    }
  }
  EXPECT_EQ(controls.KeyboardMouseScheme().name, "Keyboard&Mouse");
  EXPECT_EQ(controls.XRScheme().name, "XR");
  EXPECT_FALSE(controls.BindingMask().has_value());
}

// ---------------------------------------------------------------- composite and slots

TEST(PointerCompositeTest, MouseAndFirstFingerShareTouch1AndTheLongerPositionWins) {
  units::RegisterTypes();
  engine::World world;
  TouchControls controls;
  std::vector<Pointer> reports;
  controls.Basic().Touch1().OnPerformed.Subscribe(
      [&reports](const engine::input::CallbackContext& c) { reports.push_back(c.ReadValue<Pointer>()); });
  controls.Basic().Enable();

  // All three events are queued before a single Step, yet each gives its own report: events of one
  // frame are handled one by one and not merged into a last state. Touch id 7 is the first finger
  // down, so it lands in slot 0 and shares "Touch #1" with the mouse.
  InputSystem::QueueMouse({10, 10}, true);
  InputSystem::QueueTouch(7, TouchPhase::Began, {300, 400}, 0.5f);
  InputSystem::QueueMouse({20, 10}, false);
  world.Step();

  ASSERT_EQ(reports.size(), 3u);
  EXPECT_TRUE(reports[0].Contact);
  EXPECT_EQ(reports[0].Position, Vector2(10, 10));
  EXPECT_EQ(reports[0].Pressure, 1.0f);
  // Position is taken from the device whose vector is longer: (300, 400) has length 500, the
  // mouse's (10, 10) only about 14.
  EXPECT_EQ(reports[1].Position, Vector2(300, 400));
  EXPECT_EQ(reports[1].Pressure, 1.0f);  // the mouse's 1 is the larger value
  // The finger still presses after the mouse button is up.
  EXPECT_TRUE(reports[2].Contact);
  // The mouse is now at (20, 10), length about 22, so the finger's position still wins.
  EXPECT_EQ(reports[2].Position, Vector2(300, 400));
  // Each part is chosen separately. The position comes from the finger, but the delta is the
  // mouse's, which went from x = 10 to x = 20 while the finger stood still.
  EXPECT_EQ(reports[2].Delta, Vector2(10, 0));
  // With the button up the mouse no longer supplies its 1, which leaves the finger's own 0.5.
  EXPECT_EQ(reports[2].Pressure, 0.5f);
}

TEST(PointerCompositeTest, PressureIsEmptyWhenNotAboveZeroAndALiftIsPerformed) {
  units::RegisterTypes();
  engine::World world;
  TouchControls controls;
  std::vector<Pointer> reports;
  // Only the second action is watched, so the first finger's touch below adds no report. It is
  // needed all the same: slots fill in the order in which fingers go down, and without it id 2
  // would land in slot 0.
  controls.Basic().Touch2().OnPerformed.Subscribe(
      [&reports](const engine::input::CallbackContext& c) { reports.push_back(c.ReadValue<Pointer>()); });
  controls.Basic().Enable();
  InputSystem::QueueTouch(1, TouchPhase::Began, {5, 5});      // slot 0: "Touch #1"
  InputSystem::QueueTouch(2, TouchPhase::Began, {50, 60}, 0);  // slot 1: "Touch #2"
  InputSystem::QueueTouch(2, TouchPhase::Ended, {55, 60});
  world.Step();
  // The touch-down and the lift give one report each. The lift arrives through OnPerformed as
  // well, so one subscription is enough to see a finger leave, and its report still carries the
  // last position.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0].Contact);
  // A pressure of 0 is reported as no value, so readers must test has_value() before using it.
  EXPECT_FALSE(reports[0].Pressure.has_value());
  EXPECT_FALSE(reports[1].Contact);
  EXPECT_EQ(reports[1].Position, Vector2(55, 60));
}

TEST(TouchTest, ReportsMoveTheSlotThroughPressHoldAndRelease) {
  Touch touch;
  Trace trace;
  touch.Press.Subscribe([&trace](Touch&) { trace.push_back("press"); });
  touch.Hold.Subscribe([&trace](Touch&) { trace.push_back("hold"); });
  touch.Release.Subscribe([&trace](Touch&) { trace.push_back("release"); });

  touch.Update({false, {1, 1}, {1, 1}, std::nullopt});  // never down: still a release
  EXPECT_EQ(touch.FinalPosition(), Vector2(1, 1));
  // Going from no contact to contact is a press. It records the start position and also sets the
  // final position to it, replacing the (1, 1) left by the release above.
  touch.Update({true, {10, 20}, {0, 0}, 0.7f});
  EXPECT_EQ(touch.InitPosition(), Vector2(10, 20));
  EXPECT_EQ(touch.AbsoluteDelta(), Vector2(0, 0));
  // Contact following contact is a hold. The current position moves on and AbsoluteDelta is
  // counted from the press point: (14, 23) - (10, 20) = (4, 3). The final position stays at the
  // press point until the release.
  touch.Update({true, {14, 23}, {4, 3}, 0.8f});
  EXPECT_EQ(touch.CurrentPosition(), Vector2(14, 23));
  EXPECT_EQ(touch.FinalPosition(), Vector2(10, 20));
  EXPECT_EQ(touch.AbsoluteDelta(), Vector2(4, 3));
  EXPECT_EQ(touch.Delta(), Vector2(4, 3));
  EXPECT_EQ(touch.Pressure(), 0.8f);
  // The release moves the final position to (16, 20). AbsoluteDelta is then (16, 20) - (10, 20) =
  // (6, 0), which differs from this report's own delta of (2, -3).
  touch.Update({false, {16, 20}, {2, -3}, std::nullopt});
  EXPECT_FALSE(touch.Contact());
  EXPECT_EQ(touch.FinalPosition(), Vector2(16, 20));
  EXPECT_EQ(touch.AbsoluteDelta(), Vector2(6, 0));
  EXPECT_FALSE(touch.Pressure().has_value());
  // Exactly one event for each of the four reports, the first of them a release without any press
  // before it.
  EXPECT_EQ(trace, (Trace{"release", "press", "hold", "release"}));
}

// ---------------------------------------------------------------- Interactable

// At the game's own frame of 1/60 s: 30 frames are 0.5 s, 60 frames 1 s.
class InteractableTest : public ::testing::Test {
 protected:
  static engine::WorldSettings Settings() {
    engine::WorldSettings s;
    s.frameTime = 1.0 / 60.0;
    return s;
  }
  // Data whose touch travelled `travel` from touch-down.
  InputData Travelled(Vector2 travel) {
    // A press at (100, 100) and a release at that point plus the travel make AbsoluteDelta equal
    // to the travel. The touch holds no duration; a test sets that by the frames it steps between
    // PointerDown and PointerUp.
    auto touch = std::make_shared<Touch>();
    touch->Update({true, {100, 100}, {}, std::nullopt});
    touch->Update({false, Vector2(100, 100) + travel, {}, std::nullopt});
    return {Pointer{}, touch, engine::Ref<Interactable>(target)};
  }

  // Members are initialised in declaration order, so the world has to stand before the target,
  // whose initialiser creates a game object.
  engine::World world{Settings()};
  Interactable* target = GameObject::Create("target")->AddComponent<Interactable>();
  Trace trace;
};

TEST_F(InteractableTest, ClickNeedsAShortPressAndLittleTravelBothBoundsInclusive) {
  struct Case {
    int frames;
    Vector2 travel;
    bool click;
  };
  // The first row sits on both limits at once: travel (3, 4) has length 5 and 30 frames last 0.5
  // s. The next two rows each break one limit while keeping to the other.
  const Case cases[] = {
      {30, {3, 4}, true},    // 0.5 s, 5 px
      {31, {3, 4}, false},   // 0.5167 s
      {0, {5.1f, 0}, false},  // 5.1 px
      {10, {-3, 0}, true},
  };
  // Subscribed once, outside the loop, because the same target serves all the cases and a second
  // call would record each event twice.
  Record(*target, "t", trace);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    trace.clear();
    InputData data = Travelled(c.travel);
    target->PointerDown(data);
    // Zero frames in the third case leave the press time at 0, so only the distance can refuse the
    // click.
    world.StepFrames(c.frames);
    // Up is raised in each case and comes before the click; the limits decide only whether the
    // click follows.
    target->PointerUp(data);
    EXPECT_EQ(trace, c.click ? (Trace{"t.down", "t.up", "t.click"}) : (Trace{"t.down", "t.up"}));
  }
}

TEST_F(InteractableTest, HoldIsRaisedOncePerPressAndItsUpIsNoClick) {
  Record(*target, "t", trace);
  InputData data = Travelled({0, 0});
  target->PointerDown(data);
  // 59 frames are about 0.983 s, just short of the hold time of 1 s, which the next single step
  // reaches.
  world.StepFrames(59);
  EXPECT_EQ(trace, (Trace{"t.down"}));
  world.Step();  // 1 s
  EXPECT_EQ(trace, (Trace{"t.down", "t.hold"}));
  // Long enough for another full second to pass, so a hold that repeated at each interval would
  // show up here.
  world.StepFrames(100);
  EXPECT_EQ(trace, (Trace{"t.down", "t.hold"}));
  // The press has lasted 160 frames, about 2.67 s, far over the 0.5 s allowed for a click.
  target->PointerUp(data);
  world.StepFrames(100);  // no press open: no more holds
  EXPECT_EQ(trace, (Trace{"t.down", "t.hold", "t.up"}));
}

TEST_F(InteractableTest, NoHoldWithoutAnOpenPressEvenWithAZeroThreshold) {
  // The arguments are click distance, click time and hold time. With a hold time of 0 an idle
  // object has already reached the threshold, so only the check for an open press keeps the hold
  // back.
  target->SetThresholds(5, 0.5f, 0);
  Record(*target, "t", trace);
  world.StepFrames(3);
  EXPECT_TRUE(trace.empty());
}

TEST_F(InteractableTest, GuardsKeepUpDragAndMoveToTheirStates) {
  Record(*target, "t", trace);
  InputData data = Travelled({0, 0});
  target->PointerUp(data);    // no open press
  target->PointerDrag(data);  // before any down
  target->PointerMove(data);  // not entered
  // Enter opens the way for moves and exit closes it again. The down that follows the exit is
  // still accepted, so a press does not depend on having been entered.
  target->PointerEnter(data);
  target->PointerMove(data);
  target->PointerExit(data);
  target->PointerMove(data);
  target->PointerDown(data);
  target->PointerDrag(data);
  target->PointerUp(data);
  target->PointerDrag(data);  // after the up
  // Ten calls leave six events plus the click: two drags, two moves and one up are dropped without
  // a trace. The click comes because no frame passed and the touch did not travel.
  EXPECT_EQ(trace, (Trace{"t.enter", "t.move", "t.exit", "t.down", "t.drag", "t.up", "t.click"}));
}

TEST_F(InteractableTest, NonInteractableDuringAPressLeavesItOpen) {
  Record(*target, "t", trace);
  InputData data = Travelled({0, 0});
  target->PointerDown(data);
  world.StepFrames(16);
  target->SetIsInteractable(false);
  // Ignored while the object is not interactable, so the press stays open and its time stops at 16
  // frames, about 0.267 s, instead of counting the 100 frames that follow.
  target->PointerUp(data);
  world.StepFrames(100);  // frozen
  EXPECT_TRUE(target->IsPress());
  EXPECT_NEAR(target->PressTime(), 16 / 60.0, 1e-9);
  target->SetIsInteractable(true);
  // The press time resumes where it stopped: 16 + 48 = 64 frames, about 1.07 s. That passes the
  // hold time, so the hold is raised and the up that follows gives no click.
  world.StepFrames(48);
  target->PointerUp(data);
  EXPECT_EQ(trace, (Trace{"t.down", "t.hold", "t.up"}));
}

TEST_F(InteractableTest, ClearAllDropsSubscribersButStateStillChanges) {
  Record(*target, "t", trace);
  target->ClearAllPointerEvent();
  InputData data = Travelled({0, 0});
  target->PointerEnter(data);
  target->PointerDown(data);
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(target->IsMove());
  EXPECT_TRUE(target->IsPress());
  // The object keeps the data of its latest event. The touch is shared, so this compares pointers,
  // not contents.
  EXPECT_EQ(target->GetInputData().Touch, data.Touch);
}

// ---------------------------------------------------------------- routing

// A camera at z = -10 looking along +z, a box collider at the origin under the screen
// centre, and an overlay canvas whose 200 x 200 panel sits at the screen centre too.
class InputManagerTest : public ::testing::Test {
 protected:
  // The screen centre in pixels. The camera looks straight at the origin, so a touch here meets an
  // object placed there.
  static constexpr float kCx = 540, kCy = 960;

  void SetUp() override {
    units::RegisterTypes();
    GameObject* rig = GameObject::Create("camera");
    rig->GetTransform().SetPosition({0, 0, -10});
    camera = rig->AddComponent<engine::Camera>();
    // The camera gets no main camera tag, so the manager can find it only through this registry
    // entry.
    dataManager->SetData<engine::Camera>(InputManager::CameraId, engine::Ref<engine::Trackable>(camera));
    GameObject::Create("events")->AddComponent<engine::ui::EventSystem>();
    GameObject* canvasObject = GameObject::Create("canvas");
    canvasObject->AddComponent<engine::ui::Canvas>();
    manager->Construct(dataManager);
    manager->Initialize();
    canvas = canvasObject;
  }

  // An object with a box collider and an Interactable at `position`.
  Interactable* WorldObject(const std::string& name, engine::Vector3 position) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetPosition(position);
    // A cube of side 2 reaches one unit to each side of its centre, so at z = 0 its front face is
    // at z = -1.
    o->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    return o->AddComponent<Interactable>();
  }
  // A screen panel of 200 x 200 centred at `center`, with or without an Interactable.
  GameObject* Panel(const std::string& name, Vector2 center) {
    GameObject* o = GameObject::Create(name, &canvas->GetTransform());
    auto* rect = o->AddComponent<engine::ui::RectTransform>();
    // Both anchors lie in the same corner, so the anchored position counts from that corner and
    // the size delta is the full size.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetAnchoredPosition(center);
    rect->SetSizeDelta({200, 200});
    // The image is what a touch can hit. Callers add the Interactable themselves when the panel
    // should have one.
    o->AddComponent<engine::ui::Image>();
    return o;
  }
  // One step per report, so each is handled in a frame of its own. Inside this fixture the method
  // hides the type of the same name, which is why tests write units::Touch for a slot.
  void Touch(int id, TouchPhase phase, Vector2 at) {
    InputSystem::QueueTouch(id, phase, at);
    world.Step();
  }
  void RecordManager() {
    auto add = [this](engine::Event<const InputData&>& e, std::string what) {
      e.Subscribe([this, what](const InputData& d) {
        // Get() returns null when no object was hit or when the object has since been destroyed;
        // both are recorded as "none".
        Interactable* i = d.Interactable.Get();
        trace.push_back("manager." + what + "(" + (i ? i->GetGameObject().Name() : "none") + ")");
      });
    };
    add(manager->OnPointerMove, "move");
    add(manager->OnPointerDown, "down");
    add(manager->OnPointerDrag, "drag");
    add(manager->OnPointerUp, "up");
  }

  // Declared first and so destroyed last, after the registry and the manager.
  engine::World world;
  std::shared_ptr<fundamentals::DataManager> dataManager = std::make_shared<fundamentals::DataManager>();
  std::shared_ptr<InputManager> manager = std::make_shared<InputManager>();
  engine::Camera* camera = nullptr;
  GameObject* canvas = nullptr;
  Trace trace;
};

TEST_F(InputManagerTest, ATapPressesMovesAndGoesDownThenReleasesMovesAndGoesUp) {
  Interactable* box = WorldObject("box", {0, 0, 0});
  Record(*box, "box", trace);
  RecordManager();
  std::shared_ptr<units::Touch> slot = manager->GetTouch(0);
  slot->Press.Subscribe([this](units::Touch&) { trace.push_back("touch.press"); });
  slot->Release.Subscribe([this](units::Touch&) { trace.push_back("touch.release"); });

  Touch(0, TouchPhase::Began, {kCx, kCy});
  Touch(0, TouchPhase::Ended, {kCx, kCy});
  // The order is fixed: the slot's own event, then the manager's move, then its down or up, and
  // last the object's event. The box gets no enter, since the first report only records what lies
  // under the finger.
  EXPECT_EQ(trace, (Trace{"touch.press", "manager.move(box)", "manager.down(box)", "box.down", "touch.release",
                          "manager.move(box)", "manager.up(box)", "box.up", "box.click"}));
}

TEST_F(InputManagerTest, ScreenElementComesBeforeTheWorldObjectBehindIt) {
  Interactable* box = WorldObject("box", {0, 0, 0});
  GameObject* panel = Panel("panel", {kCx, kCy});
  Interactable* button = panel->AddComponent<Interactable>();
  Record(*box, "box", trace);
  Record(*button, "button", trace);
  Touch(0, TouchPhase::Began, {kCx, kCy});
  Touch(0, TouchPhase::Ended, {kCx, kCy});
  EXPECT_EQ(trace, (Trace{"button.down", "button.up", "button.click"}));
}

TEST_F(InputManagerTest, ScreenHitFindsAParentInteractableOrFallsBackToTheWorld) {
  Interactable* box = WorldObject("box", {0, 0, 0});
  GameObject* holder = Panel("holder", {kCx, kCy});
  Interactable* parentButton = holder->AddComponent<Interactable>();
  GameObject* icon = GameObject::Create("icon", &holder->GetTransform());
  icon->AddComponent<engine::ui::Image>();  // fills its parent, in front of it
  Touch(0, TouchPhase::Began, {kCx, kCy});
  EXPECT_EQ(manager->GetSelectedInteractable(0), parentButton);
  Touch(0, TouchPhase::Ended, {kCx, kCy});

  // Removes just the component. The holder and icon images stay in front of the box, so the next
  // touch still hits the screen first.
  engine::Object::DestroyImmediate(parentButton);
  Touch(0, TouchPhase::Began, {kCx, kCy});  // plain images only: the world answers
  EXPECT_EQ(manager->GetSelectedInteractable(0), box);
}

TEST_F(InputManagerTest, SlidingOntoAnotherObjectMovesEnterAndExitButDragAndUpStay) {
  // The boxes span y from -1 to 1 and from 2 to 4, so a touch meets one or the other but not both.
  Interactable* a = WorldObject("a", {0, 0, 0});
  Interactable* b = WorldObject("b", {0, 3, 0});
  Record(*a, "a", trace);
  Record(*b, "b", trace);
  // Projects the centre of b's front face, so a ray through this pixel hits b.
  Vector2 overB = Vector2(camera->WorldToScreenPoint({0, 3, -1}));

  Touch(0, TouchPhase::Began, {kCx, kCy});  // the first report records a, no enter
  Touch(0, TouchPhase::Moved, overB);
  Touch(0, TouchPhase::Moved, overB + Vector2(1, 0));
  Touch(0, TouchPhase::Ended, overB);
  // Exit and enter follow the object under the finger, while drag and up go to the one chosen at
  // touch-down. The second move stays over b and adds only a drag. The travel is far beyond the
  // click distance, so a.up brings no click.
  EXPECT_EQ(trace, (Trace{"a.down", "a.exit", "b.enter", "a.drag", "a.drag", "a.up"}));
  EXPECT_EQ(manager->GetPreviousInteractable(0), a);
  EXPECT_EQ(manager->GetCurrentInteractable(0), b);
  // The selection outlasts the release; it still names a after the finger has lifted.
  EXPECT_EQ(manager->GetSelectedInteractable(0), a);
}

TEST_F(InputManagerTest, DownOverEmptySpaceSelectsNothingButTheManagerStillReports) {
  RecordManager();
  // Touch id 2 is the only finger down, so it takes slot 0, which is why the selection is read
  // from index 0 below.
  Touch(2, TouchPhase::Began, {10, 10});
  Touch(2, TouchPhase::Moved, {30, 10});
  Touch(2, TouchPhase::Ended, {30, 10});
  EXPECT_EQ(trace, (Trace{"manager.move(none)", "manager.down(none)", "manager.move(none)", "manager.drag(none)",
                          "manager.move(none)", "manager.up(none)"}));
  EXPECT_EQ(manager->GetSelectedInteractable(0), nullptr);
  // Slots run from 0 to 9; an index past the end gives null.
  EXPECT_EQ(manager->GetTouch(10), nullptr);
}

TEST_F(InputManagerTest, AReleaseOfAFingerNeverDownRaisesNoUpAndFingersAreIndependent) {
  Interactable* box = WorldObject("box", {0, 0, 0});
  Record(*box, "box", trace);
  RecordManager();
  Touch(0, TouchPhase::Began, {kCx, kCy});  // slot 0 down on the box
  trace.clear();
  Touch(1, TouchPhase::Began, {10, 10});  // slot 1 over nothing
  Touch(1, TouchPhase::Ended, {10, 10});
  // Handed straight to the manager for slot 5, past the input system. The report still causes a
  // move, but without an earlier down there is no up.
  manager->UpdateTouch({false, {10, 10}, {}, std::nullopt}, 5);  // never down
  EXPECT_EQ(trace, (Trace{"manager.move(none)", "manager.down(none)", "manager.move(none)", "manager.up(none)",
                          "manager.move(none)"}));
  EXPECT_TRUE(manager->GetTouch(0)->Contact());
}

TEST_F(InputManagerTest, TheMouseDrivesFingerZero) {
  Interactable* box = WorldObject("box", {0, 0, 0});
  Record(*box, "box", trace);
  // The mouse is bound to "Touch #1", so it needs no touch event to reach slot 0. Press and
  // release are stepped separately, one frame apart and without travel, which makes a click.
  InputSystem::QueueMouse({kCx, kCy}, true);
  world.Step();
  InputSystem::QueueMouse({kCx, kCy}, false);
  world.Step();
  EXPECT_EQ(trace, (Trace{"box.down", "box.up", "box.click"}));
  EXPECT_FALSE(manager->GetTouch(0)->Contact());
}

TEST_F(InputManagerTest, FollowsTheRegistryCameraAndFallsBackToTheMainCamera) {
  WorldObject("box", {0, 0, 0});
  GameObject* away = GameObject::Create("away");
  away->GetTransform().SetPosition({0, 0, 50});  // looks away from the box
  auto* awayCamera = away->AddComponent<engine::Camera>();
  dataManager->SetData<engine::Camera>(InputManager::CameraId, engine::Ref<engine::Trackable>(awayCamera));
  EXPECT_EQ(manager->GetCamera(), awayCamera);

  Touch(0, TouchPhase::Began, {kCx, kCy});
  EXPECT_EQ(manager->GetCurrentInteractable(0), nullptr);  // no main camera yet
  Touch(0, TouchPhase::Ended, {kCx, kCy});
  // The registry still holds the camera that looks away. The touch now reaches the box through the
  // tagged camera, where the same touch found nothing before.
  camera->GetGameObject().SetTag(engine::Camera::kMainCameraTag);
  Touch(0, TouchPhase::Began, {kCx, kCy});
  EXPECT_NE(manager->GetCurrentInteractable(0), nullptr);

  dataManager->SetData<engine::Camera>(InputManager::CameraId, engine::Ref<engine::Trackable>(away));  // not a camera
  // GetCamera answers from the registry alone: an entry of another type gives null, even though a
  // main camera exists by now.
  EXPECT_EQ(manager->GetCamera(), nullptr);
}

TEST_F(InputManagerTest, DestroyedSelectedObjectIsNeverCalled) {
  Interactable* box = WorldObject("box", {0, 0, 0});
  Touch(0, TouchPhase::Began, {kCx, kCy});
  engine::Object::Destroy(&box->GetGameObject());
  // Destroy is deferred, so a step is needed before the object is really gone.
  world.Step();
  RecordManager();
  Touch(0, TouchPhase::Ended, {kCx, kCy});
  // The finger was down, so the manager still reports its up, but the reference to the destroyed
  // box now reads as null.
  EXPECT_EQ(trace, (Trace{"manager.move(none)", "manager.up(none)"}));
}

TEST(InputManagerInstallerTest, RegistersAnInitializedManagerResolvableAsItself) {
  units::RegisterTypes();
  engine::World world;
  engine::di::ContainerBuilder builder;
  // Both installers fill the same builder before Build, because the manager is constructed with
  // the data manager.
  fundamentals::DataManagerInstaller().Install(builder);
  InputManagerInstaller().Install(builder);
  auto container = builder.Build();
  auto manager = container->Resolve<InputManager>();
  ASSERT_NE(manager, nullptr);
  // Nothing here calls Initialize, so enabled controls show that the container did it. Slot 9 in
  // the next check is the last of the ten.
  EXPECT_TRUE(manager->Controls().Basic().Enabled());
  EXPECT_NE(manager->GetTouch(9), nullptr);
  // Disposed while the world is still alive.
  container->Dispose();
}

}  // namespace
