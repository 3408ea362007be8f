#pragma once
// The input of the current World: its devices (one Touchscreen, one Mouse), the queue
// of input events fed by the game's input source, and the registry of binding
// composites.
//
// Headless runs script their input: QueueTouch / QueueMouse add events that the
// World's input phase (FramePhase::Input, before physics and updates) applies in
// queue order, one at a time: each event sets its device's controls, then every
// enabled action reading a changed control reacts (InputAction.h), then
// OnPointerEvent is raised. A press and a release queued in one frame are therefore
// two separate reports. A window may later feed real events the same way.
//
// Touches: `touchId` is the finger's id as the platform reports it. A Began touch
// takes the first free finger slot (touch0 to touch9), or is dropped when all ten
// are in use; the slot keeps that id until its Ended or Canceled event frees it.
// Moved or Stationary for an id without a slot begins it; Ended or Canceled for one
// is dropped. press is 1 while the phase is Began, Moved or Stationary; delta is the
// position change of this event (zero when it begins); pressure is the given one
// while pressed, 0 once lifted.
// Mouse: position, left button and delta (position change of this event); pressure
// is 1 while the left button is down.
//
// Without a World every call does nothing and the lookups give null.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputControl.h"

namespace engine::input {

// One processed pointer event, as the screen-element event system reads it.
struct PointerSample {
  int pointerId = 0;  // the touch id, or kMousePointerId
  Vector2 position{0.0f};
  Vector2 delta{0.0f};
  bool pressed = false;
  float pressure = 0;
  TouchPhase phase = TouchPhase::None;
  bool isMouse = false;
};

class InputSystem {
 public:
  static constexpr int kMousePointerId = -1;

  static Touchscreen* GetTouchscreen();
  static Mouse* GetMouse();
  static std::vector<InputDevice*> Devices();
  // "<Layout>/control/path", or null.
  static InputControl* FindControl(std::string_view path);

  static void QueueTouch(int touchId, TouchPhase phase, const Vector2& position, float pressure = 1.0f);
  static void QueueMouse(const Vector2& position, bool leftButton);
  // Applies the queued events now (the input phase calls it every frame).
  static void Update();
  static std::size_t QueuedEventCount();

  // Raised for every applied touch and mouse event; null without a World (and, when
  // `make` is false, before the World's input was first used).
  static Event<const PointerSample&>* OnPointerEvent(bool make = true);

  // Binding composites by name (process-wide, like the type registry). Registering a
  // name again with the same class does nothing; another class replaces it.
  template <class T>
  static void RegisterBindingComposite(const std::string& name) {
    static_assert(std::is_base_of_v<InputBindingComposite, T>);
    AddComposite(name, typeid(T), [] { return std::unique_ptr<InputBindingComposite>(std::make_unique<T>()); });
  }
  static bool HasBindingComposite(std::string_view name);
  // A new composite of the registered name (parameters in parentheses are ignored).
  static std::unique_ptr<InputBindingComposite> CreateComposite(std::string_view name);

  // The actions' registration while enabled (InputAction calls them).
  static void AddEnabledAction(InputAction& action);
  static void RemoveEnabledAction(InputAction& action);

 private:
  static void AddComposite(const std::string& name, const std::type_info& type,
                           std::function<std::unique_ptr<InputBindingComposite>()> make);
};

}  // namespace engine::input
