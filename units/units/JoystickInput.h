#pragma once
// The player's steering input: the floating joystick, published under
// "InputProvider". While disabled it ignores touches; disabling it while a finger
// holds the stick releases the stick first.
#include <memory>

#include "fundamentals/services/DataManager.h"
#include "units/units/FloatingJoystick.h"
#include "units/units/IInputProvider.h"

namespace units {

class JoystickInput : public FloatingJoystick, public virtual IInputProvider {
 public:
  static constexpr const char* InputProviderId = "InputProvider";

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);

  bool InputStarted() const override { return _inputStarted; }
  engine::Vector2 Axis() const override { return Direction(); }
  void EnableInput() override;
  void DisableInput() override;

  void HandlePointerDown(engine::ui::PointerEventData& data) override;
  void HandleDrag(engine::ui::PointerEventData& data) override;
  void HandlePointerUp(engine::ui::PointerEventData& data) override;

 private:
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  bool _inputStarted = false;
  bool _inputDisabled = false;
};

}  // namespace units
