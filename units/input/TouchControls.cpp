#include "units/input/TouchControls.h"

#include <stdexcept>
#include <string>

namespace units {
namespace {

// The game's action asset: one map "Basic" with ten finger actions, each bound to a
// "Pointer" composite over one finger of the touchscreen (and, for "Touch #1", the
// mouse in the "Keyboard&Mouse" group), and five control schemes.
constexpr std::string_view kAssetJson = R"json({
    "name": "TouchControls",
    "maps": [
        {
            "name": "Basic",
            "id": "map-basic",
            "actions": [
                {
                    "name": "Touch #1",
                    "type": "Value",
                    "id": "action-touch-1",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #2",
                    "type": "Value",
                    "id": "action-touch-2",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #3",
                    "type": "Value",
                    "id": "action-touch-3",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #4",
                    "type": "Value",
                    "id": "action-touch-4",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #5",
                    "type": "Value",
                    "id": "action-touch-5",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #6",
                    "type": "Value",
                    "id": "action-touch-6",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #7",
                    "type": "Value",
                    "id": "action-touch-7",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #8",
                    "type": "Value",
                    "id": "action-touch-8",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #9",
                    "type": "Value",
                    "id": "action-touch-9",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "Touch #10",
                    "type": "Value",
                    "id": "action-touch-10",
                    "expectedControlType": "",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                }
            ],
            "bindings": [
                {
                    "name": "Pointer",
                    "id": "binding-touch-1",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #1",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-1-contact",
                    "path": "<Touchscreen>/touch0/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-1-position",
                    "path": "<Touchscreen>/touch0/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-1-delta",
                    "path": "<Touchscreen>/touch0/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-1-pressure",
                    "path": "<Touchscreen>/touch0/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "contact",
                    "id": "binding-touch-1-mouse-contact",
                    "path": "<Mouse>/leftButton",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-1-mouse-position",
                    "path": "<Mouse>/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-1-mouse-delta",
                    "path": "<Mouse>/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-1-mouse-pressure",
                    "path": "<Mouse>/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "Keyboard&Mouse",
                    "action": "Touch #1",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-2",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #2",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-2-contact",
                    "path": "<Touchscreen>/touch1/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #2",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-2-position",
                    "path": "<Touchscreen>/touch1/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #2",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-2-delta",
                    "path": "<Touchscreen>/touch1/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #2",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-2-pressure",
                    "path": "<Touchscreen>/touch1/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #2",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-3",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #3",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-3-contact",
                    "path": "<Touchscreen>/touch2/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #3",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-3-position",
                    "path": "<Touchscreen>/touch2/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #3",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-3-delta",
                    "path": "<Touchscreen>/touch2/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #3",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-3-pressure",
                    "path": "<Touchscreen>/touch2/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #3",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-4",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #4",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-4-contact",
                    "path": "<Touchscreen>/touch3/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #4",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-4-position",
                    "path": "<Touchscreen>/touch3/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #4",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-4-delta",
                    "path": "<Touchscreen>/touch3/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #4",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-4-pressure",
                    "path": "<Touchscreen>/touch3/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #4",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-5",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #5",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-5-contact",
                    "path": "<Touchscreen>/touch4/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #5",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-5-position",
                    "path": "<Touchscreen>/touch4/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #5",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-5-delta",
                    "path": "<Touchscreen>/touch4/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #5",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-5-pressure",
                    "path": "<Touchscreen>/touch4/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #5",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-6",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #6",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-6-contact",
                    "path": "<Touchscreen>/touch5/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #6",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-6-position",
                    "path": "<Touchscreen>/touch5/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #6",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-6-delta",
                    "path": "<Touchscreen>/touch5/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #6",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-6-pressure",
                    "path": "<Touchscreen>/touch5/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #6",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-7",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #7",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-7-contact",
                    "path": "<Touchscreen>/touch6/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #7",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-7-position",
                    "path": "<Touchscreen>/touch6/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #7",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-7-delta",
                    "path": "<Touchscreen>/touch6/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #7",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-7-pressure",
                    "path": "<Touchscreen>/touch6/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #7",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-8",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #8",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-8-contact",
                    "path": "<Touchscreen>/touch7/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #8",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-8-position",
                    "path": "<Touchscreen>/touch7/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #8",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-8-delta",
                    "path": "<Touchscreen>/touch7/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #8",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-8-pressure",
                    "path": "<Touchscreen>/touch7/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #8",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-9",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #9",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-9-contact",
                    "path": "<Touchscreen>/touch8/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #9",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-9-position",
                    "path": "<Touchscreen>/touch8/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #9",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-9-delta",
                    "path": "<Touchscreen>/touch8/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #9",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-9-pressure",
                    "path": "<Touchscreen>/touch8/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #9",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "Pointer",
                    "id": "binding-touch-10",
                    "path": "Pointer",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #10",
                    "isComposite": true,
                    "isPartOfComposite": false
                },
                {
                    "name": "contact",
                    "id": "binding-touch-10-contact",
                    "path": "<Touchscreen>/touch9/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #10",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "position",
                    "id": "binding-touch-10-position",
                    "path": "<Touchscreen>/touch9/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #10",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "delta",
                    "id": "binding-touch-10-delta",
                    "path": "<Touchscreen>/touch9/delta",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #10",
                    "isComposite": false,
                    "isPartOfComposite": true
                },
                {
                    "name": "pressure",
                    "id": "binding-touch-10-pressure",
                    "path": "<Touchscreen>/touch9/pressure",
                    "interactions": "",
                    "processors": "",
                    "groups": "",
                    "action": "Touch #10",
                    "isComposite": false,
                    "isPartOfComposite": true
                }
            ]
        }
    ],
    "controlSchemes": [
        {
            "name": "Keyboard&Mouse",
            "bindingGroup": "Keyboard&Mouse",
            "devices": [
                {
                    "devicePath": "<Keyboard>",
                    "isOptional": false,
                    "isOR": false
                },
                {
                    "devicePath": "<Mouse>",
                    "isOptional": false,
                    "isOR": false
                }
            ]
        },
        {
            "name": "Gamepad",
            "bindingGroup": "Gamepad",
            "devices": [
                {
                    "devicePath": "<Gamepad>",
                    "isOptional": false,
                    "isOR": false
                }
            ]
        },
        {
            "name": "Touch",
            "bindingGroup": "Touch",
            "devices": [
                {
                    "devicePath": "<Touchscreen>",
                    "isOptional": false,
                    "isOR": false
                }
            ]
        },
        {
            "name": "Joystick",
            "bindingGroup": "Joystick",
            "devices": [
                {
                    "devicePath": "<Joystick>",
                    "isOptional": false,
                    "isOR": false
                }
            ]
        },
        {
            "name": "XR",
            "bindingGroup": "XR",
            "devices": [
                {
                    "devicePath": "<XRController>",
                    "isOptional": false,
                    "isOR": false
                }
            ]
        }
    ]
})json";

}  // namespace

std::string_view TouchControls::Json() { return kAssetJson; }

TouchControls::TouchControls() : _asset(engine::input::InputActionAsset::FromJson(kAssetJson)) {
  if (!_asset) throw std::runtime_error("The touch controls asset cannot be read");
  _basic._map = _asset->FindActionMap("Basic");
  if (!_basic._map) throw std::runtime_error("The touch controls have no action map \"Basic\"");
  for (int i = 0; i < kTouchCount; ++i) {
    std::string name = "Touch #" + std::to_string(i + 1);
    engine::input::InputAction* action = _basic._map->FindAction(name);
    if (!action) throw std::runtime_error("The action map \"Basic\" has no action \"" + name + "\"");
    _basic._actions[static_cast<std::size_t>(i)] = action;
  }
}

TouchControls::~TouchControls() {
  _basic.SetCallbacks(nullptr);
  // Disabled before the asset goes, so no report reaches a half-destroyed owner.
  if (_asset) _asset->Disable();
}

const engine::input::InputControlScheme& TouchControls::Scheme(int& index, std::string_view name) const {
  if (index < 0) index = _asset->FindControlSchemeIndex(name);
  if (index < 0) throw std::out_of_range("The touch controls have no control scheme \"" + std::string(name) + "\"");
  return _asset->ControlSchemes()[static_cast<std::size_t>(index)];
}

void TouchControls::BasicActions::SetCallbacks(IBasicActions* instance) {
  for (auto& [action, handler] : _callbacks) {
    action->OnStarted.Unsubscribe(handler);
    action->OnPerformed.Unsubscribe(handler);
    action->OnCanceled.Unsubscribe(handler);
  }
  _callbacks.clear();
  if (!instance) return;
  using Context = const engine::input::CallbackContext&;
  void (IBasicActions::*handlers[kTouchCount])(Context) = {
      &IBasicActions::OnTouch1, &IBasicActions::OnTouch2, &IBasicActions::OnTouch3, &IBasicActions::OnTouch4,
      &IBasicActions::OnTouch5, &IBasicActions::OnTouch6, &IBasicActions::OnTouch7, &IBasicActions::OnTouch8,
      &IBasicActions::OnTouch9, &IBasicActions::OnTouch10};
  for (int i = 0; i < kTouchCount; ++i) {
    auto method = handlers[i];
    engine::Delegate<Context> handler([instance, method](Context context) { (instance->*method)(context); });
    engine::input::InputAction* action = _actions[static_cast<std::size_t>(i)];
    action->OnStarted.Subscribe(handler);
    action->OnPerformed.Subscribe(handler);
    action->OnCanceled.Subscribe(handler);
    _callbacks.emplace_back(action, handler);
  }
}

}  // namespace units
