/*
 * Turns changes of input controls into started, performed and cancelled reports, and reads and
 * writes the assets that describe them as JSON. An asset owns its maps, a map owns its actions and
 * one shared binding list, and raw back pointers let an action reach its map's bindings and its
 * asset's mask and device list. Enabling resolves those bindings into units_; later control
 * changes enter through OnControlChanged, which picks the active unit, and React compares the
 * actuation with phase_ to decide what to Raise. Handlers run inside Raise and may disable the
 * action, so phase_ is tested again after raising.
 */
#include "engine/input/InputAction.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/serialization/Json.h"

// The JSON format of an action asset:
// {
//   "name": "...",
//   "maps": [{"name": "...", "id": "...",
//             "actions": [{"name", "type" ("Value" | "Button" | "PassThrough"), "id",
//                          "expectedControlType", "processors", "interactions",
//                          "initialStateCheck"}],
//             "bindings": [{"name", "id", "path", "interactions", "processors",
//                           "groups", "action", "isComposite", "isPartOfComposite"}]}],
//   "controlSchemes": [{"name", "bindingGroup",
//                       "devices": [{"devicePath", "isOptional", "isOR"}]}]
// }
// Every member is optional (empty text, false, empty list); a member of the wrong
// JSON kind refuses the whole text.

namespace engine::input {

// ---------------------------------------------------------------- bindings

bool InputBinding::HasGroup(std::string_view group) const {
  // Walks the list one name at a time without copying. Names are compared exactly, with no
  // trimming or case folding: "Pad;Touch" has "Touch", but "Pad; Touch" does not. A group argument
  // that itself holds ';' cannot match, since it is compared with single names.
  std::string_view rest = groups;
  while (!rest.empty()) {
    std::size_t semi = rest.find(';');
    std::string_view one = rest.substr(0, semi);
    if (one == group) return true;
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  return false;
}

// Controls come back in the order they were bound. References whose control is gone are skipped,
// so the raw pointers are meant for immediate use, not for keeping.
std::vector<InputControl*> CompositeContext::Controls(std::string_view part) const {
  std::vector<InputControl*> out;
  for (const auto& [name, controls] : parts_)
    if (name == part)
      for (const Ref<InputControl>& c : controls)
        if (InputControl* live = c.Get()) out.push_back(live);
  return out;
}

bool CompositeContext::ReadValueAsButton(std::string_view part) const {
  for (InputControl* c : Controls(part))
    if (c->IsPressed()) return true;
  return false;
}

// Compares absolute values but returns the signed one: controls at -0.8 and 0.5 give -0.8.
// Starting the magnitude at -1 lets even a control at 0 become the first candidate, and a tie
// keeps the control bound earlier.
float CompositeContext::ReadFloat(std::string_view part) const {
  float best = 0, bestMagnitude = -1;
  for (InputControl* c : Controls(part))
    if (std::fabs(c->ReadFloat()) > bestMagnitude) {
      bestMagnitude = std::fabs(c->ReadFloat());
      best = c->ReadFloat();
    }
  return best;
}

// Compares signed values, unlike ReadFloat: controls at -0.8 and 0.5 give 0.5.
float CompositeContext::ReadMaxFloat(std::string_view part) const {
  std::vector<InputControl*> controls = Controls(part);
  if (controls.empty()) return 0;
  // Starting from the first control rather than from 0 keeps an all-negative part negative: -0.8
  // and -0.2 give -0.2.
  float best = controls.front()->ReadFloat();
  for (InputControl* c : controls) best = std::max(best, c->ReadFloat());
  return best;
}

// Picks one control's whole vector and never mixes axes from several: (0.6, 0) and (0, 0.9) give
// (0, 0.9).
Vector2 CompositeContext::ReadVector2(std::string_view part) const {
  Vector2 best{0.0f};
  float bestLength = -1;
  for (InputControl* c : Controls(part)) {
    float length = glm::length(c->ReadVector2());
    if (length > bestLength) {
      bestLength = length;
      best = c->ReadVector2();
    }
  }
  return best;
}

float CompositeContext::MaxMagnitude() const {
  float best = 0;
  for (const auto& [name, controls] : parts_)
    for (const Ref<InputControl>& c : controls)
      if (InputControl* live = c.Get()) best = std::max(best, live->Magnitude());
  return best;
}

// Controls bound to the same part name share one entry, so two bindings for one part become
// alternatives that the Read methods choose between. A new name gets its own entry at the end.
void CompositeContext::AddControl(const std::string& part, InputControl& control) {
  for (auto& [name, controls] : parts_)
    if (name == part) {
      controls.emplace_back(&control);
      return;
    }
  parts_.push_back({part, {Ref<InputControl>(&control)}});
}

namespace detail {

// A unit holds either a composite or a single control. A composite judges its own parts; a control
// that no longer exists counts as 0, so it cannot hold the action actuated.
float BindingUnit::Magnitude() const {
  if (composite) return composite->EvaluateMagnitude(parts);
  const InputControl* c = control.Get();
  return c ? c->Magnitude() : 0.0f;
}

// Compares by identity. ResolveBindings lists a composite's part controls here as well, so this
// test works the same for both kinds of unit.
bool BindingUnit::Reads(const InputControl& c) const {
  return std::any_of(controls.begin(), controls.end(), [&c](const Ref<InputControl>& r) { return r.Get() == &c; });
}

}  // namespace detail

// ---------------------------------------------------------------- actions

InputAction::InputAction(std::string name, InputActionType type) : name_(std::move(name)), type_(type) {}

// An enabled action is known to InputSystem by reference, so it has to be taken out before it
// dies. No OnCanceled is raised on this path; call Disable first when listeners need it.
InputAction::~InputAction() {
  if (Enabled()) InputSystem::RemoveEnabledAction(*this);
}

// The pointers lead into the map's binding vector, so a later AddBinding may invalidate them. The
// id is compared only when it is set, otherwise an action without an id would claim every binding
// whose action text is empty.
std::vector<const InputBinding*> InputAction::Bindings() const {
  std::vector<const InputBinding*> out;
  if (!map_) return out;
  for (const InputBinding& b : map_->bindings_)
    if (b.action == name_ || (!id_.empty() && b.action == id_)) out.push_back(&b);
  return out;
}

// A control bound through several bindings or parts is listed once, at its first position.
std::vector<InputControl*> InputAction::Controls() const {
  std::vector<InputControl*> out;
  for (const detail::BindingUnit& unit : units_)
    for (const Ref<InputControl>& c : unit.controls)
      if (InputControl* live = c.Get())
        if (std::find(out.begin(), out.end(), live) == out.end()) out.push_back(live);
  return out;
}

// Does nothing when already enabled, so an action in progress is not reset. The first unit becomes
// the active one, which gives ReadValue something to read before any change arrives.
void InputAction::Enable() {
  if (Enabled()) return;
  phase_ = InputActionPhase::Waiting;
  ResolveBindings();
  activeUnit_ = units_.empty() ? -1 : 0;
  initialCheckPending_ = initialStateCheck_;
  InputSystem::AddEnabledAction(*this);
}

// The action leaves the input system before listeners hear of the cancel, and the cancel carries
// no control since no input caused it. Disabled is set last because Raise itself writes Canceled
// into phase_.
void InputAction::Disable() {
  if (!Enabled()) return;
  bool wasInProgress = InProgress();
  InputSystem::RemoveEnabledAction(*this);
  initialCheckPending_ = false;
  if (wasInProgress) Raise(OnCanceled, InputActionPhase::Canceled, nullptr);
  phase_ = InputActionPhase::Disabled;
}

// Rebuilds units_ from the map's list in one pass. The pass carries the open composite from its
// own binding to the parts that follow, so the order of the list matters.
void InputAction::ResolveBindings() {
  units_.clear();
  if (!map_) return;
  const InputActionAsset* asset = map_->asset_;
  // Without an asset or a mask every binding is live. The mask's groups text is taken as one group
  // name; its other fields play no role here.
  auto live = [asset](const InputBinding& b) {
    return !asset || !asset->BindingMask() || b.HasGroup(asset->BindingMask()->groups);
  };
  // An unset device list allows every device, while a list that is set but empty allows none.
  auto deviceAllowed = [asset](const InputControl& c) {
    if (!asset || !asset->Devices()) return true;
    const auto& devices = *asset->Devices();
    return std::any_of(devices.begin(), devices.end(), [&c](const Ref<InputDevice>& d) { return d.Get() == &c.Device(); });
  };
  detail::BindingUnit* composite = nullptr;
  std::vector<std::string> partNames;
  const auto& bindings = map_->bindings_;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const InputBinding& b = bindings[i];
    bool mine = b.action == name_ || (!id_.empty() && b.action == id_);
    if (b.isPartOfComposite) {
      // Parts are dropped when no composite of this action is open, which also covers the parts of
      // a composite that could not be created.
      if (!composite || !mine || !live(b)) continue;
      // The name is checked before the control is looked up, so a misspelt part is reported even
      // when no control matches its path.
      if (std::find(partNames.begin(), partNames.end(), b.name) == partNames.end()) {
        Log::Warning("Input action \"{}\": the composite has no part \"{}\"", name_, b.name);
        continue;
      }
      InputControl* c = InputSystem::FindControl(b.path);
      if (!c || !deviceAllowed(*c)) continue;
      // The control goes to two places: parts, where the composite reads it by part name, and
      // controls, where Reads looks for it when a change arrives.
      composite->parts.AddControl(b.name, *c);
      composite->controls.emplace_back(c);
      continue;
    }
    // Any binding that is not a part closes the open composite, even one that belongs to another
    // action.
    composite = nullptr;
    if (!mine) continue;
    // The composite binding itself is not tested against the mask; its parts are, one by one. With
    // every part masked out, the unit remains but has no controls.
    if (b.isComposite) {
      auto made = InputSystem::CreateComposite(b.path);
      if (!made) {
        Log::Warning("Input action \"{}\": unknown binding composite \"{}\"", name_, b.path);
        continue;
      }
      partNames = made->PartNames();
      detail::BindingUnit unit;
      unit.bindingIndex = i;
      unit.composite = std::move(made);
      units_.push_back(std::move(unit));
      // This pointer into units_ stays valid while parts are added, because units_ grows only
      // after a non-part binding has reset it.
      composite = &units_.back();
      continue;
    }
    if (!live(b)) continue;
    InputControl* c = InputSystem::FindControl(b.path);
    if (!c || !deviceAllowed(*c)) continue;
    detail::BindingUnit unit;
    unit.bindingIndex = i;
    unit.control = Ref<InputControl>(c);
    unit.controls.emplace_back(c);
    units_.push_back(std::move(unit));
  }
  // Keeps the active index inside the new list: with index 2 and only one unit left it becomes 0,
  // and with no units it becomes -1.
  if (activeUnit_ >= static_cast<int>(units_.size())) activeUnit_ = units_.empty() ? -1 : 0;
}

bool InputAction::Reads(const InputControl& control) const {
  return std::any_of(units_.begin(), units_.end(), [&control](const detail::BindingUnit& u) { return u.Reads(control); });
}

// When several units read the control, the earliest binding becomes the active one. It is chosen
// before React so that handlers calling ReadValue see the binding that changed. The pending
// initial check is dropped because this reaction already reports the current state.
void InputAction::OnControlChanged(InputControl& control) {
  if (!Enabled()) return;
  for (std::size_t i = 0; i < units_.size(); ++i)
    if (units_[i].Reads(control)) {
      activeUnit_ = static_cast<int>(i);
      break;
    }
  initialCheckPending_ = false;
  React(&control);
}

// Runs at most once per enabling, as the flag is cleared before reacting. An action at rest stays
// silent, even a PassThrough one.
void InputAction::RunInitialStateCheck() {
  if (!initialCheckPending_ || !Enabled()) return;
  initialCheckPending_ = false;
  if (Actuation() > 0.0f) React(nullptr);
}

// Starts at 0, so an action without units counts as not actuated.
float InputAction::Actuation() const {
  float best = 0;
  for (const detail::BindingUnit& unit : units_) best = std::max(best, unit.Magnitude());
  return best;
}

// The actuation is measured once, before any handler runs, so one reaction judges a single state
// throughout.
void InputAction::React(InputControl* control) {
  float actuation = Actuation();
  switch (type_) {
    case InputActionType::PassThrough:
      // The phase stays Performed afterwards, so a PassThrough action that has reported once
      // counts as in progress and gets OnCanceled when disabled.
      Raise(OnPerformed, InputActionPhase::Performed, control);
      break;
    case InputActionType::Button: {
      // With the press point at 0.5, magnitudes 0.3, 0.6, 0.7, 0.4 give nothing, started and
      // performed, nothing, then cancelled. The 0.7 is silent because the phase is no longer
      // Waiting.
      bool pressed = actuation >= InputControl::kPressPoint;
      if (pressed && phase_ == InputActionPhase::Waiting) {
        Raise(OnStarted, InputActionPhase::Started, control);
        // A handler of OnStarted may have disabled the action; then the phase is no longer Started
        // and OnPerformed is left out.
        if (phase_ == InputActionPhase::Started) Raise(OnPerformed, InputActionPhase::Performed, control);
      } else if (!pressed && InProgress()) {
        Raise(OnCanceled, InputActionPhase::Canceled, control);
        // Back to Waiting so that the next press can start again, unless a handler has disabled
        // the action meanwhile.
        if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
      }
      break;
    }
    case InputActionType::Value: {
      bool actuated = actuation > 0.0f;
      // Must be read before the first Raise, which changes phase_. For magnitudes 0.4, 0.7, 0 the
      // reports are started and performed, performed, then performed and cancelled.
      bool wasInProgress = InProgress();
      if (!wasInProgress && actuated) Raise(OnStarted, InputActionPhase::Started, control);
      if (!Enabled()) return;  // a handler disabled it
      Raise(OnPerformed, InputActionPhase::Performed, control);
      if (!Enabled() || actuated) return;
      if (wasInProgress) Raise(OnCanceled, InputActionPhase::Canceled, control);
      // Needed even when nothing was cancelled: a change that stays at rest still raised
      // OnPerformed, and leaving that phase would make the action look in progress.
      if (Enabled()) phase_ = InputActionPhase::Waiting;
      break;
    }
  }
}

// The phase is set before the handlers run, so Phase() agrees with the context they receive. The
// context carries no value: its ReadValue asks the action, which reads the controls at the time of
// the call.
void InputAction::Raise(Event<const CallbackContext&>& event, InputActionPhase phase, InputControl* control) {
  phase_ = phase;
  CallbackContext context;
  context.action = this;
  context.phase = phase;
  context.control = control;
  context.time = Time::UnscaledTimeAsDouble();
  event.Raise(context);
}

// ---------------------------------------------------------------- maps

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string id, bool initialStateCheck) {
  // Held through a unique_ptr, so the returned reference stays valid when more actions are added.
  // The back pointer must be set before enabling, as an action without a map resolves to no units.
  auto action = std::make_unique<InputAction>(std::move(name), type);
  action->id_ = std::move(id);
  action->initialStateCheck_ = initialStateCheck;
  action->map_ = this;
  actions_.push_back(std::move(action));
  return *actions_.back();
}

// The first match in insertion order wins, by name or id; duplicates are not refused when actions
// are added.
InputAction* InputActionMap::FindAction(std::string_view nameOrId) const {
  for (const auto& a : actions_)
    if (a->Name() == nameOrId || (!a->Id().empty() && a->Id() == nameOrId)) return a.get();
  return nullptr;
}

// Actions that are already enabled ignore the call, so a partly enabled map is completed without
// disturbing actions in progress.
void InputActionMap::Enable() {
  for (const auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
  for (const auto& a : actions_) a->Disable();
}

bool InputActionMap::Enabled() const {
  // The test for emptiness is needed because all_of is true for an empty range.
  return !actions_.empty() && std::all_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->Enabled(); });
}

// ---------------------------------------------------------------- assets

namespace {

// Gives the spellings FromJson accepts, so a written type reads back as the same type.
const char* TypeText(InputActionType type) {
  switch (type) {
    case InputActionType::Button:
      return "Button";
    case InputActionType::PassThrough:
      return "PassThrough";
    case InputActionType::Value:
      break;
  }
  return "Value";
}

// A member of `node`, or `fallback` when absent; throws for the wrong JSON kind.
std::string Text(const Json& node, const char* key) {
  // A JSON null counts as absent, so both give empty text.
  auto it = node.find(key);
  if (it == node.end() || it->is_null()) return {};
  if (!it->is_string()) throw SerializationError(std::string("\"") + key + "\" must be a string");
  return it->get<std::string>();
}

bool Flag(const Json& node, const char* key) {
  auto it = node.find(key);
  if (it == node.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw SerializationError(std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

const Json& List(const Json& node, const char* key) {
  // The fallback is static because the function returns a reference. Otherwise the result points
  // into node, which has to outlive the loop over it.
  static const Json empty = Json::array();
  auto it = node.find(key);
  if (it == node.end() || it->is_null()) return empty;
  if (!it->is_array()) throw SerializationError(std::string("\"") + key + "\" must be a list");
  // Entries are checked here so that callers can look up members in each one without testing its
  // kind.
  for (const Json& e : *it)
    if (!e.is_object()) throw SerializationError(std::string("the entries of \"") + key + "\" must be objects");
  return *it;
}

}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
  try {
    // Parse errors and the shape errors thrown below share one way out, the catch at the end, so a
    // caller sees either a complete asset or null.
    Json root = Json::parse(text);
    if (!root.is_object()) throw SerializationError("the asset must be a JSON object");
    auto asset = std::make_unique<InputActionAsset>();
    asset->name_ = Text(root, "name");
    for (const Json& m : List(root, "maps")) {
      InputActionMap& map = asset->AddActionMap(Text(m, "name"), Text(m, "id"));
      for (const Json& a : List(m, "actions")) {
        // Missing or empty text means Value, while an unknown word refuses the whole asset. The
        // comparison is case-sensitive, so "button" is unknown.
        std::string type = Text(a, "type");
        InputActionType kind = InputActionType::Value;
        if (type == "Button")
          kind = InputActionType::Button;
        else if (type == "PassThrough")
          kind = InputActionType::PassThrough;
        else if (!type.empty() && type != "Value")
          throw SerializationError("unknown action type \"" + type + "\"");
        InputAction& action = map.AddAction(Text(a, "name"), kind, Text(a, "id"), Flag(a, "initialStateCheck"));
        action.expectedControlType_ = Text(a, "expectedControlType");
        action.processors_ = Text(a, "processors");
        action.interactions_ = Text(a, "interactions");
      }
      // Bindings are added in file order, which keeps composite parts behind their composite as
      // ResolveBindings needs.
      for (const Json& b : List(m, "bindings")) {
        InputBinding binding;
        binding.name = Text(b, "name");
        binding.id = Text(b, "id");
        binding.path = Text(b, "path");
        binding.interactions = Text(b, "interactions");
        binding.processors = Text(b, "processors");
        binding.groups = Text(b, "groups");
        binding.action = Text(b, "action");
        binding.isComposite = Flag(b, "isComposite");
        binding.isPartOfComposite = Flag(b, "isPartOfComposite");
        map.AddBinding(std::move(binding));
      }
    }
    for (const Json& s : List(root, "controlSchemes")) {
      InputControlScheme scheme;
      scheme.name = Text(s, "name");
      scheme.bindingGroup = Text(s, "bindingGroup");
      for (const Json& d : List(s, "devices"))
        scheme.devices.push_back({Text(d, "devicePath"), Flag(d, "isOptional"), Flag(d, "isOR")});
      asset->controlSchemes_.push_back(std::move(scheme));
    }
    return asset;
  } catch (const std::exception& e) {
    // By now unwinding has destroyed the partly filled asset along with its maps and actions.
    Log::Error("Input action asset not read: {}", e.what());
    return nullptr;
  }
}

// Writes every member, including empty ones, under the keys FromJson reads. The binding mask, the
// device list and the enabled state are runtime settings and are not written.
std::string InputActionAsset::ToJson() const {
  Json root = Json::object();
  root["name"] = name_;
  Json maps = Json::array();
  for (const auto& m : maps_) {
    Json map = Json::object();
    map["name"] = m->Name();
    map["id"] = m->Id();
    Json actions = Json::array();
    for (const auto& a : m->Actions())
      actions.push_back({{"name", a->Name()},
                         {"type", TypeText(a->Type())},
                         {"id", a->Id()},
                         {"expectedControlType", a->ExpectedControlType()},
                         {"processors", a->Processors()},
                         {"interactions", a->Interactions()},
                         {"initialStateCheck", a->InitialStateCheck()}});
    map["actions"] = std::move(actions);
    Json bindings = Json::array();
    for (const InputBinding& b : m->Bindings())
      bindings.push_back({{"name", b.name},
                          {"id", b.id},
                          {"path", b.path},
                          {"interactions", b.interactions},
                          {"processors", b.processors},
                          {"groups", b.groups},
                          {"action", b.action},
                          {"isComposite", b.isComposite},
                          {"isPartOfComposite", b.isPartOfComposite}});
    map["bindings"] = std::move(bindings);
    maps.push_back(std::move(map));
  }
  root["maps"] = std::move(maps);
  Json schemes = Json::array();
  for (const InputControlScheme& s : controlSchemes_) {
    Json devices = Json::array();
    for (const auto& d : s.devices)
      devices.push_back({{"devicePath", d.devicePath}, {"isOptional", d.isOptional}, {"isOR", d.isOR}});
    schemes.push_back({{"name", s.name}, {"bindingGroup", s.bindingGroup}, {"devices", std::move(devices)}});
  }
  root["controlSchemes"] = std::move(schemes);
  return root.dump(4);
}

InputActionMap& InputActionAsset::AddActionMap(std::string name, std::string id) {
  auto map = std::make_unique<InputActionMap>(std::move(name), std::move(id));
  // Gives the map's actions access to the mask and device list; a map without an asset resolves
  // with neither filter.
  map->asset_ = this;
  maps_.push_back(std::move(map));
  return *maps_.back();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const {
  for (const auto& m : maps_)
    if (m->Name() == nameOrId || (!m->Id().empty() && m->Id() == nameOrId)) return m.get();
  return nullptr;
}

// Only the first slash separates: "Player/Move/Fast" looks for action "Move/Fast" in map "Player".
// Once there is a slash, the other maps are not searched, even when the named map is missing.
InputAction* InputActionAsset::FindAction(std::string_view path) const {
  std::size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    InputActionMap* map = FindActionMap(path.substr(0, slash));
    return map ? map->FindAction(path.substr(slash + 1)) : nullptr;
  }
  for (const auto& m : maps_)
    if (InputAction* a = m->FindAction(path)) return a;
  return nullptr;
}

// Empty fields of match are ignored, so a match with only a path finds the first binding with that
// path, and an entirely empty one finds the first binding of all. The groups text must be a single
// group name. The optional out parameter receives the binding's action, or null when its map has
// none of that name or id.
const InputBinding* InputActionAsset::FindBinding(const InputBinding& match, InputAction** action) const {
  for (const auto& m : maps_)
    for (const InputBinding& b : m->Bindings()) {
      if (!match.path.empty() && b.path != match.path) continue;
      if (!match.groups.empty() && !b.HasGroup(match.groups)) continue;
      if (!match.name.empty() && b.name != match.name) continue;
      if (action) *action = m->FindAction(b.action);
      return &b;
    }
  if (action) *action = nullptr;
  return nullptr;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
  for (std::size_t i = 0; i < controlSchemes_.size(); ++i)
    if (controlSchemes_[i].name == name) return static_cast<int>(i);
  return -1;
}

void InputActionAsset::Enable() {
  for (const auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
  for (const auto& m : maps_) m->Disable();
}

// One enabled action is enough here, whereas a map counts as enabled only when all its actions
// are.
bool InputActionAsset::Enabled() const {
  return std::any_of(maps_.begin(), maps_.end(), [](const auto& m) {
    return std::any_of(m->Actions().begin(), m->Actions().end(), [](const auto& a) { return a->Enabled(); });
  });
}

// Passing nullopt removes the mask. The new mask has to be stored before resolving, because
// ResolveBindings reads it back through the asset.
void InputActionAsset::SetBindingMask(std::optional<InputBinding> mask) {
  bindingMask_ = std::move(mask);
  Reresolve();
}

// Works like SetBindingMask: nullopt lifts the restriction, and enabled actions are bound anew at
// once.
void InputActionAsset::SetDevices(std::optional<std::vector<Ref<InputDevice>>> devices) {
  devices_ = std::move(devices);
  Reresolve();
}

// Disabled actions are passed over because Enable resolves them against the settings then in
// force. No events are raised here; the next control change reports the new state.
void InputActionAsset::Reresolve() {
  for (const auto& m : maps_)
    for (const auto& a : m->Actions())
      if (a->Enabled()) a->ResolveBindings();
}

}  // namespace engine::input
