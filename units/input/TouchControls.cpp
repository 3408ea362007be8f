/*
 * Builds the action asset's JSON from two tables and wraps the parsed result. Json() makes the
 * text once, the constructor parses it and keeps pointers to the map and its ten actions, and
 * SetCallbacks and Scheme work on what it found. The pointers lead into _asset, so they hold only
 * while it lives. Names tie the steps together: the builder writes "Touch #1" to "Touch #10" and
 * the constructor looks up the same strings, so they must change together.
 */
#include "units/input/TouchControls.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace units {
namespace {

// One row of a finger action's bindings; '#' in the path stands for the finger's index.
struct BindingRow {
  std::string_view name;
  // Appended to the binding's id. An empty suffix marks the row as the composite itself, not one
  // of its parts.
  std::string_view idSuffix;
  std::string_view path;
  std::string_view groups;
  bool firstFingerOnly;
};

// A "Pointer" composite over one finger of the touchscreen; "Touch #1" also takes the
// mouse in the "Keyboard&Mouse" group.
constexpr BindingRow kPointerBindings[] = {
    {"Pointer", "", "Pointer", "", false},
    {"contact", "-contact", "<Touchscreen>/touch#/press", "", false},
    {"position", "-position", "<Touchscreen>/touch#/position", "", false},
    {"delta", "-delta", "<Touchscreen>/touch#/delta", "", false},
    {"pressure", "-pressure", "<Touchscreen>/touch#/pressure", "", false},
    {"contact", "-mouse-contact", "<Mouse>/leftButton", "Keyboard&Mouse", true},
    {"position", "-mouse-position", "<Mouse>/position", "Keyboard&Mouse", true},
    {"delta", "-mouse-delta", "<Mouse>/delta", "Keyboard&Mouse", true},
    {"pressure", "-mouse-pressure", "<Mouse>/pressure", "Keyboard&Mouse", true},
};

struct SchemeRow {
  std::string_view name;
  std::vector<std::string_view> devices;
};

// A scheme's name is also written as its binding group, so "Keyboard&Mouse" must match the groups
// of the mouse rows above, and each name must match the one its getter asks for.
const SchemeRow kSchemes[] = {
    {"Keyboard&Mouse", {"<Keyboard>", "<Mouse>"}},
    {"Gamepad", {"<Gamepad>"}},
    {"Touch", {"<Touchscreen>"}},
    {"Joystick", {"<Joystick>"}},
    {"XR", {"<XRController>"}},
};

// Replaces the first '#': "<Touchscreen>/touch#/press" with finger 3 becomes
// "<Touchscreen>/touch3/press". A path without one, like the mouse's, comes back unchanged.
std::string WithFinger(std::string_view path, int finger) {
  const auto at = path.find('#');
  if (at == std::string_view::npos) return std::string(path);
  return fmt::format("{}{}{}", path.substr(0, at), finger, path.substr(at + 1));
}

// The game's action asset: one map "Basic" with ten finger actions and five control
// schemes; keys keep the order of the asset file it stands for.
std::string BuildAssetJson() {
  using Json = nlohmann::ordered_json;
  Json actions = Json::array();
  Json bindings = Json::array();
  for (int finger = 0; finger < TouchControls::kTouchCount; ++finger) {
    // Names and ids count from 1 but device paths from 0, so "Touch #1" reads touch0.
    const std::string number = std::to_string(finger + 1);
    const std::string name = "Touch #" + number;
    actions.push_back({{"name", name},
                       {"type", "Value"},
                       {"id", "action-touch-" + number},
                       {"expectedControlType", ""},
                       {"processors", ""},
                       {"interactions", ""},
                       {"initialStateCheck", true}});
    for (const BindingRow& row : kPointerBindings) {
      // Finger 0 takes all nine rows and the other nine fingers take five each: 9 + 9 * 5 = 54
      // bindings.
      if (row.firstFingerOnly && finger != 0) continue;
      const bool composite = row.idSuffix.empty();
      // The bindings of all fingers share one flat list, so each carries its action's name.
      bindings.push_back({{"name", row.name},
                          {"id", "binding-touch-" + number + std::string(row.idSuffix)},
                          {"path", WithFinger(row.path, finger)},
                          {"interactions", ""},
                          {"processors", ""},
                          {"groups", row.groups},
                          {"action", name},
                          {"isComposite", composite},
                          {"isPartOfComposite", !composite}});
    }
  }
  Json schemes = Json::array();
  for (const SchemeRow& scheme : kSchemes) {
    Json devices = Json::array();
    for (std::string_view device : scheme.devices)
      devices.push_back({{"devicePath", device}, {"isOptional", false}, {"isOR", false}});
    schemes.push_back({{"name", scheme.name}, {"bindingGroup", scheme.name}, {"devices", std::move(devices)}});
  }
  Json map = {{"name", "Basic"}, {"id", "map-basic"}, {"actions", std::move(actions)}, {"bindings", std::move(bindings)}};
  // Json::array keeps the single map inside a one-element list.
  Json asset = {{"name", "TouchControls"}, {"maps", Json::array({std::move(map)})}, {"controlSchemes", std::move(schemes)}};
  return asset.dump(4);
}

}  // namespace

std::string_view TouchControls::Json() {
  // Built on the first call and kept until the program ends, so the returned view stays valid.
  static const std::string json = BuildAssetJson();
  return json;
}

TouchControls::TouchControls() : _asset(engine::input::InputActionAsset::FromJson(Json())) {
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
  // Done while the asset, and so the actions the handlers hang on, still exists.
  _basic.SetCallbacks(nullptr);
  // Disabled before the asset goes, so no report reaches a half-destroyed owner.
  if (_asset) _asset->Disable();
}

const engine::input::InputControlScheme& TouchControls::Scheme(int& index, std::string_view name) const {
  // A found index is kept in the caller's member, which starts at -1. A failed search leaves it
  // negative, so the next call searches again.
  if (index < 0) index = _asset->FindControlSchemeIndex(name);
  if (index < 0) throw std::out_of_range("The touch controls have no control scheme \"" + std::string(name) + "\"");
  return _asset->ControlSchemes()[static_cast<std::size_t>(index)];
}

void TouchControls::BasicActions::SetCallbacks(IBasicActions* instance) {
  // Old handlers come off all three events first, so setting the same instance twice does not
  // deliver a report twice. Listeners subscribed directly to an action, as InputManager's are,
  // stay.
  for (auto& [action, handler] : _callbacks) {
    action->OnStarted.Unsubscribe(handler);
    action->OnPerformed.Unsubscribe(handler);
    action->OnCanceled.Unsubscribe(handler);
  }
  _callbacks.clear();
  if (!instance) return;
  using Context = const engine::input::CallbackContext&;
  // Entry i must be OnTouch(i + 1), since the loop pairs it with _actions[i], the action "Touch
  // #(i + 1)".
  void (IBasicActions::*handlers[kTouchCount])(Context) = {
      &IBasicActions::OnTouch1, &IBasicActions::OnTouch2, &IBasicActions::OnTouch3, &IBasicActions::OnTouch4,
      &IBasicActions::OnTouch5, &IBasicActions::OnTouch6, &IBasicActions::OnTouch7, &IBasicActions::OnTouch8,
      &IBasicActions::OnTouch9, &IBasicActions::OnTouch10};
  for (int i = 0; i < kTouchCount; ++i) {
    auto method = handlers[i];
    // Holds a bare pointer, so the instance must live until it is replaced or cleared.
    engine::Delegate<Context> handler([instance, method](Context context) { (instance->*method)(context); });
    engine::input::InputAction* action = _actions[static_cast<std::size_t>(i)];
    action->OnStarted.Subscribe(handler);
    action->OnPerformed.Subscribe(handler);
    action->OnCanceled.Subscribe(handler);
    // Kept so that the next call can hand the same delegate to Unsubscribe.
    _callbacks.emplace_back(action, handler);
  }
}

}  // namespace units
