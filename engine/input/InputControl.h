#pragma once
// Input devices and their controls, addressed by path ("<Touchscreen>/touch0/press",
// "<Mouse>/leftButton").
//
// Promises:
// - A control holds one value: buttons and axes a float (a button is pressed at 0.5
//   and above), vectors a 2D vector, integers (touch phase, touch id) a whole number.
// - Magnitude: |value| for buttons and axes, the length for vectors; integers have
//   none (0). A control is actuated when its magnitude is above 0.
// - Control and device lookups by path are case-sensitive; unknown paths give null.
// - Devices belong to one World (see InputSystem.h) and are freed with it: keep Refs.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Trackable.h"

namespace engine::input {

enum class ControlKind { Button, Axis, Vector2, Integer };

enum class TouchPhase { None, Began, Moved, Ended, Canceled, Stationary };

class InputDevice;

class InputControl : public virtual Trackable {
 public:
  static constexpr float kPressPoint = 0.5f;

  InputControl(InputDevice& device, std::string name, ControlKind kind);
  InputControl(const InputControl&) = delete;
  InputControl& operator=(const InputControl&) = delete;

  // The name inside its device ("touch0/press") and the full path.
  const std::string& Name() const { return name_; }
  std::string Path() const;
  ControlKind Kind() const { return kind_; }
  InputDevice& Device() const { return *device_; }

  float ReadFloat() const { return value_.x; }
  Vector2 ReadVector2() const { return value_; }
  int ReadInt() const { return static_cast<int>(value_.x); }
  bool IsPressed() const { return value_.x >= kPressPoint; }
  float Magnitude() const;
  bool IsActuated() const { return Magnitude() > 0.0f; }

  // Sets the value; true when it changed. Devices and the input system call these.
  bool Write(float value);
  bool Write(const Vector2& value);

 private:
  InputDevice* device_;
  std::string name_;
  ControlKind kind_;
  Vector2 value_{0.0f};
};

class InputDevice : public virtual Trackable {
 public:
  explicit InputDevice(std::string layout) : layout_(std::move(layout)) {}
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  // The layout name used in paths: "Touchscreen", "Mouse".
  const std::string& Layout() const { return layout_; }
  // "<Layout>"
  std::string Path() const { return "<" + layout_ + ">"; }
  // By name inside the device ("touch3/position"), or null.
  InputControl* FindControl(std::string_view name) const;
  const std::vector<std::unique_ptr<InputControl>>& Controls() const { return controls_; }

 protected:
  InputControl& AddControl(std::string name, ControlKind kind);

 private:
  std::string layout_;
  std::vector<std::unique_ptr<InputControl>> controls_;
};

// One finger slot of a touchscreen: "touchN/press", "/position", "/delta",
// "/pressure", "/phase" and "/touchId".
struct TouchControl {
  InputControl* press = nullptr;
  InputControl* position = nullptr;
  InputControl* delta = nullptr;
  InputControl* pressure = nullptr;
  InputControl* phase = nullptr;
  InputControl* touchId = nullptr;

  bool IsInProgress() const { return press->IsPressed(); }
  TouchPhase Phase() const { return static_cast<TouchPhase>(phase->ReadInt()); }
};

class Touchscreen final : public InputDevice {
 public:
  static constexpr int kTouchCount = 10;

  Touchscreen();
  const TouchControl& Touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }

 private:
  std::vector<TouchControl> touches_;
};

// "leftButton", "position", "delta" and "pressure" (1 while the left button is down).
class Mouse final : public InputDevice {
 public:
  Mouse();
  InputControl& LeftButton() const { return *leftButton_; }
  InputControl& Position() const { return *position_; }
  InputControl& Delta() const { return *delta_; }
  InputControl& Pressure() const { return *pressure_; }

 private:
  InputControl* leftButton_;
  InputControl* position_;
  InputControl* delta_;
  InputControl* pressure_;
};

}  // namespace engine::input
