/*
 * Turns queued touch and mouse events into control values, action callbacks and pointer reports.
 * The Queue calls only append to the current World's InputState; Update later drains that queue,
 * and for each event Apply writes the controls, Notify tells the enabled actions, and onPointer is
 * raised last. Handlers may queue events or enable and disable actions meanwhile, so the loops
 * work on copies. The table of binding composites is separate from this state and shared by the
 * whole process.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <map>
#include <typeinfo>

#include "engine/input/WorldLocal.h"

namespace engine::input {
namespace {

struct QueuedEvent {
  bool isMouse = false;
  int touchId = 0;
  TouchPhase phase = TouchPhase::None;
  Vector2 position{0.0f};
  float pressure = 0;
  bool leftButton = false;
};

// Collects the controls whose value really changed, in write order. Notify hands an action the
// first one it reads, so the order of the writes in Apply decides which control that is.
struct ChangeSet {
  std::vector<InputControl*> controls;
  void Write(InputControl& c, float v) {
    if (c.Write(v)) controls.push_back(&c);
  }
  void Write(InputControl& c, const Vector2& v) {
    if (c.Write(v)) controls.push_back(&c);
  }
};

bool IsActivePhase(TouchPhase phase) {
  return phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
}

}  // namespace

struct InputState {
  Touchscreen touchscreen;
  Mouse mouse;
  std::vector<QueuedEvent> queue;
  std::vector<Ref<InputAction>> enabled;  // in order of enabling
  std::map<int, int> slotOfTouch;         // touch id -> finger slot
  Event<const PointerSample&> onPointer;
  bool updating = false;

  void Update();
  void Apply(const QueuedEvent& e);
  void Notify(const ChangeSet& changes);
};

namespace {

InputState* Current() { return WorldLocal<InputState>::FindCurrent(); }

// Making the state also hooks Update into the World's input phase, so the first use starts the
// processing on every frame.
InputState* CurrentOrMake() {
  World* world = World::TryCurrent();
  return world ? &WorldLocal<InputState>::Of(*world, FramePhase::Input, &InputState::Update) : nullptr;
}

struct CompositeEntry {
  std::string name;
  const std::type_info* type;
  std::function<std::unique_ptr<InputBindingComposite>()> make;
};

// A function-local static is built on first call, so registrations made during static
// initialization find it ready.
std::vector<CompositeEntry>& Composites() {
  static std::vector<CompositeEntry> composites;
  return composites;
}

// Cuts a name at its first parenthesis: "Axis(scale=2)" becomes "Axis".
std::string_view CompositeName(std::string_view path) {
  std::size_t paren = path.find('(');
  return paren == std::string_view::npos ? path : path.substr(0, paren);
}

}  // namespace

void InputState::Update() {
  if (updating) return;  // an action's handler that calls Update again
  updating = true;
  std::erase_if(enabled, [](const Ref<InputAction>& a) { return !a; });
  // The initial state checks can change the enabled list, which would invalidate iterators into
  // it. An action enabled during this walk gets its check in the next update.
  std::vector<Ref<InputAction>> snapshot = enabled;
  for (const Ref<InputAction>& a : snapshot)
    if (InputAction* action = a.Get()) action->RunInitialStateCheck();
  // Events queued by handlers during the walk are applied in this update too.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    // Copied because a handler that queues an event may reallocate the vector; the index loop then
    // reaches the new entry.
    QueuedEvent e = queue[i];
    Apply(e);
  }
  queue.clear();
  updating = false;
}

void InputState::Apply(const QueuedEvent& e) {
  ChangeSet changes;
  PointerSample sample;
  sample.position = e.position;
  if (e.isMouse) {
    bool wasPressed = mouse.LeftButton().IsPressed();
    // Must be read before the position is written, or the delta would be zero.
    Vector2 delta = e.position - mouse.Position().ReadVector2();
    changes.Write(mouse.Position(), e.position);
    changes.Write(mouse.Delta(), delta);
    changes.Write(mouse.LeftButton(), e.leftButton ? 1.0f : 0.0f);
    changes.Write(mouse.Pressure(), e.leftButton ? 1.0f : 0.0f);
    sample.pointerId = InputSystem::kMousePointerId;
    sample.isMouse = true;
    sample.delta = delta;
    sample.pressed = e.leftButton;
    sample.pressure = e.leftButton ? 1.0f : 0.0f;
    // Only a change of the button gives Began or Ended. Events with the button up, down, down, up
    // yield Moved, Began, Moved, Ended.
    sample.phase = (!wasPressed && e.leftButton) ? TouchPhase::Began
                   : (wasPressed && !e.leftButton) ? TouchPhase::Ended
                                                   : TouchPhase::Moved;
  } else {
    bool active = IsActivePhase(e.phase);
    TouchPhase phase = e.phase;
    int slot = -1;
    if (auto it = slotOfTouch.find(e.touchId); it != slotOfTouch.end()) {
      slot = it->second;
    } else {
      if (!active) return;
      for (int i = 0; i < Touchscreen::kTouchCount; ++i) {
        // The lowest free slot wins: if ids 7 and 9 hold slots 0 and 1 and 7 lifts, the next new
        // id gets slot 0.
        bool taken = std::any_of(slotOfTouch.begin(), slotOfTouch.end(), [i](const auto& p) { return p.second == i; });
        if (!taken) {
          slot = i;
          break;
        }
      }
      if (slot < 0) return;
      slotOfTouch[e.touchId] = slot;
      // Set whatever active phase came in, so a Moved that opens a slot is reported as Began, with
      // zero delta.
      phase = TouchPhase::Began;
    }
    const TouchControl& touch = touchscreen.Touch(slot);
    Vector2 delta = phase == TouchPhase::Began ? Vector2(0.0f) : e.position - touch.position->ReadVector2();
    changes.Write(*touch.position, e.position);
    changes.Write(*touch.delta, delta);
    changes.Write(*touch.pressure, active ? e.pressure : 0.0f);
    changes.Write(*touch.phase, static_cast<float>(static_cast<int>(phase)));
    changes.Write(*touch.touchId, static_cast<float>(e.touchId));
    changes.Write(*touch.press, active ? 1.0f : 0.0f);
    // Frees only the mapping. The slot's controls keep the last position and id until another
    // touch takes it.
    if (!active) slotOfTouch.erase(e.touchId);
    sample.pointerId = e.touchId;
    sample.delta = delta;
    sample.pressed = active;
    sample.pressure = active ? e.pressure : 0.0f;
    sample.phase = phase;
  }
  Notify(changes);
  // Raised even when no control changed, as with a repeated identical Stationary event, and after
  // the actions have reacted.
  onPointer.Raise(sample);
}

void InputState::Notify(const ChangeSet& changes) {
  if (changes.controls.empty()) return;
  // Handlers may edit the enabled list, so a copy is walked. The check below skips an action that
  // was destroyed or disabled earlier in the walk.
  std::vector<Ref<InputAction>> snapshot = enabled;
  for (const Ref<InputAction>& a : snapshot) {
    InputAction* action = a.Get();
    if (!action || !action->Enabled()) continue;
    for (InputControl* c : changes.controls)
      if (action->Reads(*c)) {
        action->OnControlChanged(*c);
        // One call per action and event, however many of its controls changed.
        break;
      }
  }
}

Touchscreen* InputSystem::GetTouchscreen() {
  InputState* s = CurrentOrMake();
  return s ? &s->touchscreen : nullptr;
}

Mouse* InputSystem::GetMouse() {
  InputState* s = CurrentOrMake();
  return s ? &s->mouse : nullptr;
}

std::vector<InputDevice*> InputSystem::Devices() {
  InputState* s = CurrentOrMake();
  if (!s) return {};
  return {&s->touchscreen, &s->mouse};
}

InputControl* InputSystem::FindControl(std::string_view path) {
  if (path.size() < 3 || path.front() != '<') return nullptr;
  std::size_t close = path.find('>');
  // For "<Mouse>/position" the bracket closes at index 6, so the layout is the 5 characters from
  // index 1 and the name starts at index 8.
  if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/') return nullptr;
  std::string_view layout = path.substr(1, close - 1);
  std::string_view name = path.substr(close + 2);
  for (InputDevice* device : Devices())
    if (device->Layout() == layout) return device->FindControl(name);
  return nullptr;
}

void InputSystem::QueueTouch(int touchId, TouchPhase phase, const Vector2& position, float pressure) {
  if (InputState* s = CurrentOrMake()) {
    QueuedEvent e;
    e.touchId = touchId;
    e.phase = phase;
    e.position = position;
    e.pressure = pressure;
    s->queue.push_back(e);
  }
}

void InputSystem::QueueMouse(const Vector2& position, bool leftButton) {
  if (InputState* s = CurrentOrMake()) {
    QueuedEvent e;
    e.isMouse = true;
    e.position = position;
    e.leftButton = leftButton;
    s->queue.push_back(e);
  }
}

void InputSystem::Update() {
  // Uses Current, so updating a World whose input was never touched creates no state.
  if (InputState* s = Current()) s->Update();
}

std::size_t InputSystem::QueuedEventCount() {
  InputState* s = Current();
  return s ? s->queue.size() : 0;
}

Event<const PointerSample&>* InputSystem::OnPointerEvent(bool make) {
  InputState* s = make ? CurrentOrMake() : Current();
  return s ? &s->onPointer : nullptr;
}

bool InputSystem::HasBindingComposite(std::string_view name) {
  name = CompositeName(name);
  return std::any_of(Composites().begin(), Composites().end(), [name](const CompositeEntry& e) { return e.name == name; });
}

std::unique_ptr<InputBindingComposite> InputSystem::CreateComposite(std::string_view name) {
  name = CompositeName(name);
  for (const CompositeEntry& e : Composites())
    if (e.name == name) return e.make();
  return nullptr;
}

void InputSystem::AddComposite(const std::string& name, const std::type_info& type,
                               std::function<std::unique_ptr<InputBindingComposite>()> make) {
  for (CompositeEntry& e : Composites())
    if (e.name == name) {
      // The stored type decides whether this is the same class, since std::function objects cannot
      // be compared with each other. Type and factory are replaced together so that they keep
      // matching.
      if (*e.type != type) {
        e.type = &type;
        e.make = std::move(make);
      }
      return;
    }
  Composites().push_back({name, &type, std::move(make)});
}

void InputSystem::AddEnabledAction(InputAction& action) {
  if (InputState* s = CurrentOrMake()) {
    // Removing first keeps one entry per action, so none is notified twice for an event; enabling
    // again moves it to the end of the order.
    RemoveEnabledAction(action);
    s->enabled.emplace_back(&action);
  }
}

void InputSystem::RemoveEnabledAction(InputAction& action) {
  if (InputState* s = Current())
    std::erase_if(s->enabled, [&action](const Ref<InputAction>& a) { return !a || a.Get() == &action; });
}

}  // namespace engine::input
