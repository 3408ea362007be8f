#pragma once
// The game's input action asset and its wrapper: the asset is built from its JSON
// text at construction; the map "Basic" and its ten actions "Touch #1" to "Touch #10"
// are found by name (a missing one throws std::runtime_error there); the control
// schemes' indexes are looked up by name on first use (a missing one throws
// std::out_of_range). The "Pointer" composite must be registered before the actions
// are first enabled (units::RegisterTypes does it).
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/input/InputAction.h"

namespace units {

// One handler per action of the map "Basic", for its started, performed and
// cancelled reports.
class IBasicActions {
 public:
  virtual ~IBasicActions() = default;
  virtual void OnTouch1(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch2(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch3(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch4(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch5(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch6(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch7(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch8(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch9(const engine::input::CallbackContext& context) = 0;
  virtual void OnTouch10(const engine::input::CallbackContext& context) = 0;
};

class TouchControls {
 public:
  static constexpr int kTouchCount = 10;
  // The asset's JSON text.
  static std::string_view Json();

  TouchControls();
  ~TouchControls();
  TouchControls(const TouchControls&) = delete;
  TouchControls& operator=(const TouchControls&) = delete;

  engine::input::InputActionAsset& Asset() const { return *_asset; }

  void Enable() { _asset->Enable(); }
  void Disable() { _asset->Disable(); }
  // "Map/Action" or an action name; null when absent.
  engine::input::InputAction* FindAction(std::string_view path) const { return _asset->FindAction(path); }
  const engine::input::InputBinding* FindBinding(const engine::input::InputBinding& match,
                                                 engine::input::InputAction** action = nullptr) const {
    return _asset->FindBinding(match, action);
  }
  const std::optional<engine::input::InputBinding>& BindingMask() const { return _asset->BindingMask(); }
  void SetBindingMask(std::optional<engine::input::InputBinding> mask) { _asset->SetBindingMask(std::move(mask)); }
  const std::optional<std::vector<engine::Ref<engine::input::InputDevice>>>& Devices() const { return _asset->Devices(); }
  void SetDevices(std::optional<std::vector<engine::Ref<engine::input::InputDevice>>> devices) {
    _asset->SetDevices(std::move(devices));
  }
  const std::vector<engine::input::InputControlScheme>& ControlSchemes() const { return _asset->ControlSchemes(); }

  const engine::input::InputControlScheme& KeyboardMouseScheme() const { return Scheme(_keyboardMouseSchemeIndex, "Keyboard&Mouse"); }
  const engine::input::InputControlScheme& GamepadScheme() const { return Scheme(_gamepadSchemeIndex, "Gamepad"); }
  const engine::input::InputControlScheme& TouchScheme() const { return Scheme(_touchSchemeIndex, "Touch"); }
  const engine::input::InputControlScheme& JoystickScheme() const { return Scheme(_joystickSchemeIndex, "Joystick"); }
  const engine::input::InputControlScheme& XRScheme() const { return Scheme(_xrSchemeIndex, "XR"); }

  class BasicActions {
   public:
    engine::input::InputActionMap& Get() const { return *_map; }
    // The action "Touch #(index + 1)", index 0 to 9.
    engine::input::InputAction& Touch(int index) const { return *_actions.at(static_cast<std::size_t>(index)); }
    engine::input::InputAction& Touch1() const { return Touch(0); }
    engine::input::InputAction& Touch2() const { return Touch(1); }
    engine::input::InputAction& Touch3() const { return Touch(2); }
    engine::input::InputAction& Touch4() const { return Touch(3); }
    engine::input::InputAction& Touch5() const { return Touch(4); }
    engine::input::InputAction& Touch6() const { return Touch(5); }
    engine::input::InputAction& Touch7() const { return Touch(6); }
    engine::input::InputAction& Touch8() const { return Touch(7); }
    engine::input::InputAction& Touch9() const { return Touch(8); }
    engine::input::InputAction& Touch10() const { return Touch(9); }
    void Enable() { _map->Enable(); }
    void Disable() { _map->Disable(); }
    bool Enabled() const { return _map->Enabled(); }
    // Routes every report of the ten actions to `instance` (null: to nobody); the
    // previous instance stops receiving them.
    void SetCallbacks(IBasicActions* instance);

   private:
    friend class TouchControls;
    engine::input::InputActionMap* _map = nullptr;
    std::array<engine::input::InputAction*, kTouchCount> _actions{};
    std::vector<std::pair<engine::input::InputAction*, engine::Delegate<const engine::input::CallbackContext&>>> _callbacks;
  };

  BasicActions& Basic() { return _basic; }

 private:
  const engine::input::InputControlScheme& Scheme(int& index, std::string_view name) const;

  std::unique_ptr<engine::input::InputActionAsset> _asset;
  BasicActions _basic;
  mutable int _keyboardMouseSchemeIndex = -1;
  mutable int _gamepadSchemeIndex = -1;
  mutable int _touchSchemeIndex = -1;
  mutable int _joystickSchemeIndex = -1;
  mutable int _xrSchemeIndex = -1;
};

}  // namespace units
