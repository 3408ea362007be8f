/*
 * Puts a disabled check in front of the floating joystick's pointer handlers and adds the press
 * and release events. The axis and the started flag are updated before an event is raised, so
 * listeners read the new state.
 */
#include "units/units/JoystickInput.h"

namespace units {

void JoystickInput::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  _dataManager->SetData<IInputProvider>(InputProviderId, engine::Ref<engine::Trackable>(this));
}

void JoystickInput::EnableInput() { _inputDisabled = false; }

// The release must come before the flag is set, because HandlePointerUp returns early while input
// is disabled.
void JoystickInput::DisableInput() {
  if (_inputStarted) {
    engine::ui::PointerEventData none;
    HandlePointerUp(none);
  }
  _inputDisabled = true;
}

void JoystickInput::HandlePointerDown(engine::ui::PointerEventData& data) {
  if (_inputDisabled) return;
  FloatingJoystick::HandlePointerDown(data);
  _inputStarted = true;
  OnInputDown.Raise();
}

void JoystickInput::HandleDrag(engine::ui::PointerEventData& data) {
  if (_inputDisabled) return;
  FloatingJoystick::HandleDrag(data);
}

void JoystickInput::HandlePointerUp(engine::ui::PointerEventData& data) {
  if (_inputDisabled) return;
  FloatingJoystick::HandlePointerUp(data);
  _inputStarted = false;
  OnInputUp.Raise();
}

}  // namespace units
