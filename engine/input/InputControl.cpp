/*
 * Stores input values and reports whether a write changed them. A device owns its controls and
 * hands out raw pointers to them: the Touchscreen and Mouse constructors create theirs and keep
 * those pointers for direct access, while FindControl reaches the same objects by name. The result
 * of Write is what the input system uses to decide which actions to notify.
 */
#include "engine/input/InputControl.h"

#include <cmath>
#include <string>

namespace engine::input {

InputControl::InputControl(InputDevice& device, std::string name, ControlKind kind)
    : device_(&device), name_(std::move(name)), kind_(kind) {}

std::string InputControl::Path() const { return device_->Path() + "/" + name_; }

float InputControl::Magnitude() const {
  switch (kind_) {
    case ControlKind::Button:
    case ControlKind::Axis:
      return std::fabs(value_.x);
    case ControlKind::Vector2:
      return glm::length(value_);
    case ControlKind::Integer:
      return 0.0f;
  }
  return 0.0f;
}

bool InputControl::Write(float value) {
  // A scalar lives in x with y at zero, because ReadFloat, ReadInt and IsPressed look only at x.
  Vector2 next{value, 0.0f};
  if (next == value_) return false;
  value_ = next;
  return true;
}

bool InputControl::Write(const Vector2& value) {
  if (value == value_) return false;
  value_ = value;
  return true;
}

InputControl* InputDevice::FindControl(std::string_view name) const {
  for (const auto& c : controls_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

InputControl& InputDevice::AddControl(std::string name, ControlKind kind) {
  controls_.push_back(std::make_unique<InputControl>(*this, std::move(name), kind));
  return *controls_.back();
}

Touchscreen::Touchscreen() : InputDevice("Touchscreen") {
  for (int i = 0; i < kTouchCount; ++i) {
    std::string prefix = "touch" + std::to_string(i) + "/";
    TouchControl t;
    t.press = &AddControl(prefix + "press", ControlKind::Button);
    t.position = &AddControl(prefix + "position", ControlKind::Vector2);
    t.delta = &AddControl(prefix + "delta", ControlKind::Vector2);
    t.pressure = &AddControl(prefix + "pressure", ControlKind::Axis);
    t.phase = &AddControl(prefix + "phase", ControlKind::Integer);
    t.touchId = &AddControl(prefix + "touchId", ControlKind::Integer);
    // These pointers stay valid while controls_ grows, since a reallocation moves the unique_ptr
    // owners and not the controls they own.
    touches_.push_back(t);
  }
}

Mouse::Mouse() : InputDevice("Mouse") {
  leftButton_ = &AddControl("leftButton", ControlKind::Button);
  position_ = &AddControl("position", ControlKind::Vector2);
  delta_ = &AddControl("delta", ControlKind::Vector2);
  pressure_ = &AddControl("pressure", ControlKind::Axis);
}

}  // namespace engine::input
