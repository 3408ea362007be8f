// The input library: devices fed from the script queue, finger slots, action reports,
// binding composites, binding masks and action assets read from JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/World.h"

using namespace engine;
using namespace engine::input;
using Trace = std::vector<std::string>;

namespace {

// Reads its "x" and "y" parts as one vector; actuated by "y" alone.
class PairComposite final : public InputBindingCompositeOf<Vector2> {
 public:
  // These names are what a part binding is matched against: a part called "x" or "y" is bound,
  // while one called "z" is refused with a warning.
  std::vector<std::string> PartNames() const override { return {"x", "y"}; }
  // Both parts are read as plain floats, so a pressure of 0.25 on "x" with "y" released gives
  // (0.25, 0).
  Vector2 ReadValue(const CompositeContext& c) const override { return {c.ReadFloat("x"), c.ReadFloat("y")}; }
  // Keeping "x" out of the magnitude lets a test change the composite's value while it still
  // counts as being at rest.
  float EvaluateMagnitude(const CompositeContext& c) const override { return c.ReadValueAsButton("y") ? 1.0f : 0.0f; }
};

// The lambdas hold the trace by reference, so it must stay alive for as long as the action can
// still report.
void RecordPhases(InputAction& action, Trace& trace) {
  action.OnStarted.Subscribe([&trace](const CallbackContext&) { trace.push_back("started"); });
  // The value is scaled by ten and cut to an integer to give a stable text: 1.0 becomes
  // "performed(10)" and 0.0 becomes "performed(0)".
  action.OnPerformed.Subscribe([&trace](const CallbackContext& c) {
    trace.push_back("performed(" + std::to_string(static_cast<int>(c.ReadValue<float>() * 10)) + ")");
  });
  action.OnCanceled.Subscribe([&trace](const CallbackContext&) { trace.push_back("canceled"); });
}

// Action maps are locals of the test bodies, so they are destroyed before the trace they write to
// and before the world.
class InputSystemTest : public ::testing::Test {
 protected:
  World world;
  Trace trace;
};

TEST_F(InputSystemTest, QueuedEventsApplyInTheInputPhaseInOrder) {
  InputSystem::QueueTouch(42, TouchPhase::Began, {10, 20}, 0.4f);
  Touchscreen* screen = InputSystem::GetTouchscreen();
  ASSERT_NE(screen, nullptr);
  // Queueing alone leaves the control untouched; the event waits in the queue until world.Step()
  // applies it.
  EXPECT_FALSE(screen->Touch(0).IsInProgress());
  EXPECT_EQ(InputSystem::QueuedEventCount(), 1u);
  world.Step();
  const TouchControl& t = screen->Touch(0);
  EXPECT_TRUE(t.IsInProgress());
  EXPECT_EQ(t.position->ReadVector2(), Vector2(10, 20));
  EXPECT_FLOAT_EQ(t.pressure->ReadFloat(), 0.4f);
  EXPECT_EQ(t.touchId->ReadInt(), 42);
  EXPECT_EQ(t.Phase(), TouchPhase::Began);

  InputSystem::QueueTouch(42, TouchPhase::Moved, {15, 18});
  // Both events are applied in one step, yet delta covers only the last one: (16, 18) less (15,
  // 18) is (1, 0), not the (6, -2) travelled since the previous step.
  InputSystem::QueueTouch(42, TouchPhase::Ended, {16, 18});
  world.Step();
  EXPECT_FALSE(t.IsInProgress());
  EXPECT_EQ(t.delta->ReadVector2(), Vector2(1, 0));
  EXPECT_EQ(t.pressure->ReadFloat(), 0.0f);
  // A path names the device in angle brackets and then the control, and it resolves to the very
  // object the device hands out. A device that is not there, or a path without its device, gives
  // null.
  EXPECT_EQ(InputSystem::FindControl("<Touchscreen>/touch0/position"), t.position);
  EXPECT_EQ(InputSystem::FindControl("<Mouse>/leftButton"), &InputSystem::GetMouse()->LeftButton());
  EXPECT_EQ(InputSystem::FindControl("<Keyboard>/space"), nullptr);
  EXPECT_EQ(InputSystem::FindControl("touch0/press"), nullptr);
}

// Ids 100 to 109 fill slots 0 to 9 in order, which is why 103 sits in slot 3. The events are
// applied one by one, so the slot it frees is already open when 111 arrives later in the same
// step.
TEST_F(InputSystemTest, FingersTakeTheFirstFreeSlotAndAnEleventhIsDropped) {
  for (int id = 100; id < 110; ++id) InputSystem::QueueTouch(id, TouchPhase::Began, {1, 1});
  InputSystem::QueueTouch(110, TouchPhase::Began, {2, 2});    // no slot left
  InputSystem::QueueTouch(103, TouchPhase::Ended, {1, 1});    // frees slot 3
  InputSystem::QueueTouch(111, TouchPhase::Moved, {5, 5});    // unknown id moving: begins in slot 3
  InputSystem::QueueTouch(999, TouchPhase::Ended, {9, 9});    // unknown id ending: dropped
  std::vector<PointerSample> samples;
  // Subscribing after the events were queued still catches them, because samples are sent out when
  // the step applies the queue.
  InputSystem::OnPointerEvent()->Subscribe([&samples](const PointerSample& s) { samples.push_back(s); });
  world.Step();
  Touchscreen& screen = *InputSystem::GetTouchscreen();
  for (int slot = 0; slot < 10; ++slot) EXPECT_TRUE(screen.Touch(slot).IsInProgress()) << slot;
  EXPECT_EQ(screen.Touch(3).touchId->ReadInt(), 111);
  // The event was queued as Moved, but the first contact of a new id is shown as Began.
  EXPECT_EQ(screen.Touch(3).Phase(), TouchPhase::Began);
  // Ten beginnings, the end of 103 and the start of 111 make twelve; the dropped events of 110 and
  // 999 send no sample. Index 10 is therefore the end of 103 and index 11 the start of 111.
  ASSERT_EQ(samples.size(), 12u);
  EXPECT_EQ(samples[10].pointerId, 103);
  EXPECT_FALSE(samples[10].pressed);
  EXPECT_EQ(samples[11].pointerId, 111);
}

TEST_F(InputSystemTest, ValueActionStartsPerformsEveryChangeAndCancelsAtRest) {
  InputActionMap map("Map");
  InputAction& action = map.AddAction("Press");
  map.AddBinding(InputBinding::Control("<Mouse>/pressure", "Press"));
  RecordPhases(action, trace);
  action.Enable();
  InputSystem::QueueMouse({1, 1}, false);  // moves only: pressure unchanged, no report
  InputSystem::QueueMouse({1, 1}, true);
  InputSystem::QueueMouse({1, 1}, false);
  world.Step();
  // The press gives started and performed with 1. The release is a change of value too, so
  // performed comes once more with 0 before canceled.
  EXPECT_EQ(trace, (Trace{"started", "performed(10)", "performed(0)", "canceled"}));
  EXPECT_EQ(action.Phase(), InputActionPhase::Waiting);
}

// Unlike the value action above, holding the button through a second event adds no report, and
// disabling cancels at once without waiting for a step.
TEST_F(InputSystemTest, ButtonActionReportsAtThePressPointAndDisablingCancels) {
  InputActionMap map("Map");
  InputAction& action = map.AddAction("Fire", InputActionType::Button);
  map.AddBinding(InputBinding::Control("<Mouse>/leftButton", "Fire"));
  RecordPhases(action, trace);
  action.Enable();
  InputSystem::QueueMouse({0, 0}, true);
  InputSystem::QueueMouse({5, 0}, true);  // no change of the button
  world.Step();
  EXPECT_EQ(trace, (Trace{"started", "performed(10)"}));
  action.Disable();
  EXPECT_EQ(trace, (Trace{"started", "performed(10)", "canceled"}));
  InputSystem::QueueMouse({0, 0}, false);
  world.Step();
  // The release reaches a disabled action, so the trace keeps its three entries.
  EXPECT_EQ(trace.size(), 3u);
}

// The button is pressed and applied before the actions exist, so no change event is left for them
// to see. Only the action created with the initial state check can learn of the press.
TEST_F(InputSystemTest, InitialStateCheckReportsAControlAlreadyActuated) {
  InputSystem::QueueMouse({0, 0}, true);
  world.Step();
  InputActionMap map("Map");
  InputAction& checked = map.AddAction("Checked", InputActionType::Value, "", true);
  InputAction& plain = map.AddAction("Plain");
  map.AddBinding(InputBinding::Control("<Mouse>/leftButton", "Checked"));
  map.AddBinding(InputBinding::Control("<Mouse>/leftButton", "Plain"));
  Trace other;
  RecordPhases(checked, trace);
  RecordPhases(plain, other);
  map.Enable();
  // Enabling reports nothing by itself; the check runs in the next step.
  EXPECT_TRUE(trace.empty());
  world.Step();
  EXPECT_EQ(trace, (Trace{"started", "performed(10)"}));
  EXPECT_TRUE(other.empty());
}

// A composite binding is followed by its parts, so the order of the AddBinding calls decides which
// composite a part belongs to. The last "x" follows the unknown "Nowhere" and is dropped along
// with it.
TEST_F(InputSystemTest, CompositeReadsItsPartsAndUnknownNamesAreSkippedWithWarnings) {
  InputSystem::RegisterBindingComposite<PairComposite>("Pair");
  // Capturing starts before any binding is added, so both warnings are caught by the time they are
  // looked for.
  LogCapture log;
  InputActionMap map("Map");
  InputAction& action = map.AddAction("Aim");
  map.AddBinding(InputBinding::Composite("Pair", "Aim"));
  map.AddBinding(InputBinding::Part("x", "<Touchscreen>/touch0/pressure", "Aim"));
  map.AddBinding(InputBinding::Part("y", "<Mouse>/leftButton", "Aim"));
  map.AddBinding(InputBinding::Part("z", "<Mouse>/pressure", "Aim"));
  map.AddBinding(InputBinding::Composite("Nowhere", "Aim"));
  map.AddBinding(InputBinding::Part("x", "<Mouse>/pressure", "Aim"));
  std::vector<Vector2> values;
  action.OnPerformed.Subscribe([&values](const CallbackContext& c) { values.push_back(c.ReadValue<Vector2>()); });
  action.OnStarted.Subscribe([this](const CallbackContext&) { trace.push_back("started"); });
  action.Enable();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Input action \"Aim\": the composite has no part \"z\""));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Input action \"Aim\": unknown binding composite \"Nowhere\""));
  // Only touch0/pressure and leftButton remain: "z" is not a part of the composite, and the part
  // under "Nowhere" has nothing to feed.
  EXPECT_EQ(action.Controls().size(), 2u);

  InputSystem::QueueTouch(1, TouchPhase::Began, {0, 0}, 0.25f);  // x moves, not actuated
  InputSystem::QueueMouse({0, 0}, true);                         // y actuates
  world.Step();
  // Each event changes the vector and so performs once, though only the second raises the
  // magnitude above zero. Started is still reported a single time.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], Vector2(0.25f, 0));
  EXPECT_EQ(values[1], Vector2(0.25f, 1));
  EXPECT_EQ(trace, (Trace{"started"}));
  EXPECT_EQ(action.ReadValue<float>(), 0.0f);  // a composite of vectors read as a float
}

// The mask and the device list are changed while the action is enabled, and its controls are
// resolved again on the spot, with no second Enable().
TEST_F(InputSystemTest, BindingMaskKeepsOnlyBindingsOfItsGroup) {
  InputActionAsset asset;
  InputActionMap& map = asset.AddActionMap("Map");
  InputAction& action = map.AddAction("Press");
  map.AddBinding(InputBinding::Control("<Mouse>/leftButton", "Press", "Keyboard&Mouse"));
  map.AddBinding(InputBinding::Control("<Touchscreen>/touch0/press", "Press", "Touch;Other"));
  action.Enable();
  EXPECT_EQ(action.Controls().size(), 2u);
  // Groups are a list split by semicolons, so "Touch;Other" matches the mask "Touch" while
  // "Keyboard&Mouse" is one whole name that does not.
  asset.SetBindingMask(InputBinding::MaskByGroup("Touch"));
  ASSERT_EQ(action.Controls().size(), 1u);
  EXPECT_EQ(action.Controls()[0]->Path(), "<Touchscreen>/touch0/press");
  // The mask is lifted first, so that the device list alone narrows the two bindings down to the
  // mouse.
  asset.SetBindingMask(std::nullopt);
  asset.SetDevices(std::vector<Ref<InputDevice>>{Ref<InputDevice>(InputSystem::GetMouse())});
  ASSERT_EQ(action.Controls().size(), 1u);
  EXPECT_EQ(action.Controls()[0]->Path(), "<Mouse>/leftButton");
}

TEST(InputActionAssetTest, JsonTextRoundTripsAndBrokenTextGivesNothing) {
  const char* text = R"({"name": "A", "maps": [{"name": "M", "id": "m1",
      "actions": [{"name": "Go", "type": "Button", "id": "g", "initialStateCheck": true}],
      "bindings": [{"path": "<Mouse>/leftButton", "action": "Go", "groups": "G"}]}],
      "controlSchemes": [{"name": "S", "bindingGroup": "G", "devices": [{"devicePath": "<Mouse>", "isOptional": true}]}]})";
  auto asset = InputActionAsset::FromJson(text);
  ASSERT_NE(asset, nullptr);
  auto again = InputActionAsset::FromJson(asset->ToJson());
  ASSERT_NE(again, nullptr);
  // The two written forms are compared rather than the source text, whose spacing and left-out
  // fields need not survive the trip.
  EXPECT_EQ(again->ToJson(), asset->ToJson());
  InputAction* go = again->FindAction("M/Go");
  ASSERT_NE(go, nullptr);
  // An action is found by "map/action" or by its bare name, and both lead to the same object.
  EXPECT_EQ(go, again->FindAction("Go"));
  EXPECT_EQ(go->Type(), InputActionType::Button);
  EXPECT_TRUE(go->InitialStateCheck());
  EXPECT_EQ(again->FindControlSchemeIndex("S"), 0);
  EXPECT_EQ(again->FindControlSchemeIndex("T"), -1);
  EXPECT_TRUE(again->ControlSchemes()[0].devices[0].isOptional);
  InputAction* found = nullptr;
  // The lookup returns the binding and passes the action it belongs to through the second
  // argument.
  EXPECT_NE(again->FindBinding(InputBinding::MaskByGroup("G"), &found), nullptr);
  EXPECT_EQ(found, go);

  // In turn: text cut short, a root that is not an object, maps that are not a list, an unknown
  // action type, and a string where a boolean belongs. Each must fail the whole asset, not just
  // the bad entry.
  for (const char* broken : {"{", "[]", R"({"maps": 3})", R"({"maps": [{"actions": [{"type": "Hold"}]}]})",
                             R"({"maps": [{"bindings": [{"isComposite": "yes"}]}]})"}) {
    // A fresh capture for each text keeps the error of an earlier one from satisfying the check
    // for a later one.
    LogCapture log;
    EXPECT_EQ(InputActionAsset::FromJson(broken), nullptr) << broken;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Input action asset not read")) << broken;
  }
}

}  // namespace
