#pragma once
// Input actions: named actions in action maps, bound to device controls directly or
// through binding composites, reporting started, performed and cancelled; action
// assets built from JSON text, with control schemes.
//
// Report model (the actions of this library, stated so nobody relies on more):
// - An enabled action resolves its bindings to the controls of the current World's
//   devices (InputSystem.h), leaving out bindings outside the asset's binding mask and
//   controls of devices outside the asset's device list. Each time an input event
//   changes one of its controls, the action reacts once:
//   * "Value": OnPerformed on every change; before it, OnStarted when the action was
//     waiting and is now actuated; after it, OnCanceled when it was started and is no
//     longer actuated. So a change back to rest (a lifted finger) is still performed.
//   * "Button": OnStarted and OnPerformed when it becomes actuated at or above the
//     press point (0.5), OnCanceled when it falls below it.
//   * "PassThrough": OnPerformed on every change.
//   Actuation is the largest magnitude over the action's bindings (a composite's is
//   its EvaluateMagnitude). With initialStateCheck, an action enabled while actuated
//   reacts at the next input update as if its controls had just changed.
// - Disabling a started action raises OnCanceled. Events run synchronously, in
//   subscription order, inside the input update (FramePhase::Input).
// - ReadValue<T>() reads the binding that changed last (the first one before any
//   change): a composite must yield T (InputBindingCompositeOf<T>), a control is read
//   as bool (pressed), float, int or Vector2; anything else gives T{}.
// - Binding groups are ';'-separated names. With a binding mask set, only bindings
//   (and composite parts) whose groups include the mask's group stay live.
// - Composite part bindings follow their composite binding in the map's list; a part
//   whose name the composite does not declare is ignored with a warning, as is a
//   composite name that is not registered (InputSystem::RegisterBindingComposite).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Trackable.h"
#include "engine/input/InputControl.h"

namespace engine::input {

class InputAction;
class InputActionMap;
class InputActionAsset;

struct InputBinding {
  std::string name;  // the part name of a composite part
  std::string id;
  std::string path;  // a control path, or the composite's name
  std::string interactions;
  std::string processors;
  std::string groups;
  std::string action;  // the action's name (or id)
  bool isComposite = false;
  bool isPartOfComposite = false;

  bool HasGroup(std::string_view group) const;
  // A mask that keeps the bindings of one group.
  static InputBinding MaskByGroup(std::string group) {
    InputBinding mask;
    mask.groups = std::move(group);
    return mask;
  }
  // A binding to one control.
  static InputBinding Control(std::string path, std::string action, std::string groups = {}) {
    InputBinding b;
    b.path = std::move(path);
    b.action = std::move(action);
    b.groups = std::move(groups);
    return b;
  }
  // A composite binding (its parts follow it).
  static InputBinding Composite(std::string compositeName, std::string action) {
    InputBinding b = Control(std::move(compositeName), std::move(action));
    b.isComposite = true;
    return b;
  }
  static InputBinding Part(std::string part, std::string path, std::string action, std::string groups = {}) {
    InputBinding b = Control(std::move(path), std::move(action), std::move(groups));
    b.name = std::move(part);
    b.isPartOfComposite = true;
    return b;
  }
};

// The controls bound to the parts of one composite binding, for the composite to read.
class CompositeContext {
 public:
  // The live controls of the part (empty for an unbound part).
  std::vector<InputControl*> Controls(std::string_view part) const;
  // Any control of the part pressed.
  bool ReadValueAsButton(std::string_view part) const;
  // The value of the part's control with the largest magnitude (0 when none).
  float ReadFloat(std::string_view part) const;
  // The largest value among the part's controls (0 when none).
  float ReadMaxFloat(std::string_view part) const;
  // The value of the part's control with the greatest length (zero when none).
  Vector2 ReadVector2(std::string_view part) const;
  // The largest magnitude among all bound controls.
  float MaxMagnitude() const;

  void AddControl(const std::string& part, InputControl& control);

 private:
  std::vector<std::pair<std::string, std::vector<Ref<InputControl>>>> parts_;
};

class InputBindingComposite : public virtual Trackable {
 public:
  virtual std::vector<std::string> PartNames() const = 0;
  // The actuation of the composite; by default the largest magnitude of its controls.
  virtual float EvaluateMagnitude(const CompositeContext& context) const { return context.MaxMagnitude(); }
};

// A composite that yields values of type TValue.
template <class TValue>
class InputBindingCompositeOf : public InputBindingComposite {
 public:
  using ValueType = TValue;
  virtual TValue ReadValue(const CompositeContext& context) const = 0;
};

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

struct CallbackContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  InputControl* control = nullptr;  // the control whose change caused the report
  double time = 0;                  // unscaled seconds

  bool started() const { return phase == InputActionPhase::Started; }
  bool performed() const { return phase == InputActionPhase::Performed; }
  bool canceled() const { return phase == InputActionPhase::Canceled; }
  template <class T>
  T ReadValue() const;
};

namespace detail {
// One resolved binding of an action: a control, or a composite with its parts.
struct BindingUnit {
  std::size_t bindingIndex = 0;  // in the map's binding list
  Ref<InputControl> control;
  std::unique_ptr<InputBindingComposite> composite;
  CompositeContext parts;
  std::vector<Ref<InputControl>> controls;  // every control it reads

  float Magnitude() const;
  bool Reads(const InputControl& c) const;
};
}  // namespace detail

class InputAction : public virtual Trackable {
 public:
  InputAction(std::string name, InputActionType type = InputActionType::Value);
  ~InputAction() override;
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  Event<const CallbackContext&> OnStarted;
  Event<const CallbackContext&> OnPerformed;
  Event<const CallbackContext&> OnCanceled;

  const std::string& Name() const { return name_; }
  const std::string& Id() const { return id_; }
  InputActionType Type() const { return type_; }
  const std::string& ExpectedControlType() const { return expectedControlType_; }
  const std::string& Processors() const { return processors_; }
  const std::string& Interactions() const { return interactions_; }
  bool InitialStateCheck() const { return initialStateCheck_; }
  InputActionMap* ActionMap() const { return map_; }

  // The map's bindings of this action, in order.
  std::vector<const InputBinding*> Bindings() const;
  // The controls it reads now (after enabling).
  std::vector<InputControl*> Controls() const;

  void Enable();
  void Disable();
  bool Enabled() const { return phase_ != InputActionPhase::Disabled; }
  InputActionPhase Phase() const { return phase_; }
  bool InProgress() const { return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed; }

  template <class T>
  T ReadValue() const;

  // The input system's calls.
  void OnControlChanged(InputControl& control);
  void RunInitialStateCheck();
  bool Reads(const InputControl& control) const;
  // Resolves the bindings again (after a mask or device-list change) when enabled.
  void ResolveBindings();

 private:
  friend class InputActionMap;
  friend class InputActionAsset;
  void React(InputControl* control);
  void Raise(Event<const CallbackContext&>& event, InputActionPhase phase, InputControl* control);
  float Actuation() const;

  std::string name_;
  std::string id_;
  InputActionType type_;
  std::string expectedControlType_;
  std::string processors_;
  std::string interactions_;
  bool initialStateCheck_ = false;
  InputActionMap* map_ = nullptr;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  std::vector<detail::BindingUnit> units_;
  int activeUnit_ = -1;
  bool initialCheckPending_ = false;
};

class InputActionMap : public virtual Trackable {
 public:
  explicit InputActionMap(std::string name, std::string id = {}) : name_(std::move(name)), id_(std::move(id)) {}
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Id() const { return id_; }
  InputActionAsset* Asset() const { return asset_; }

  InputAction& AddAction(std::string name, InputActionType type = InputActionType::Value, std::string id = {},
                         bool initialStateCheck = false);
  // Appends a binding (composite parts after their composite). Resolved again at the
  // next enabling of its action.
  void AddBinding(InputBinding binding) { bindings_.push_back(std::move(binding)); }

  // By name (or id); null when absent.
  InputAction* FindAction(std::string_view nameOrId) const;
  const std::vector<std::unique_ptr<InputAction>>& Actions() const { return actions_; }
  const std::vector<InputBinding>& Bindings() const { return bindings_; }

  void Enable();
  void Disable();
  // Every action enabled.
  bool Enabled() const;

 private:
  friend class InputActionAsset;
  friend class InputAction;
  std::string name_;
  std::string id_;
  InputActionAsset* asset_ = nullptr;
  std::vector<std::unique_ptr<InputAction>> actions_;
  std::vector<InputBinding> bindings_;
};

struct InputControlScheme {
  struct DeviceRequirement {
    std::string devicePath;
    bool isOptional = false;
    bool isOR = false;
  };
  std::string name;
  std::string bindingGroup;
  std::vector<DeviceRequirement> devices;
};

class InputActionAsset : public virtual Trackable {
 public:
  InputActionAsset() = default;
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  // The asset described by the JSON text, or null (with an error log line) when the
  // text does not parse or has the wrong shape. See InputAction.cpp for the format.
  static std::unique_ptr<InputActionAsset> FromJson(std::string_view text);
  std::string ToJson() const;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  InputActionMap& AddActionMap(std::string name, std::string id = {});
  void AddControlScheme(InputControlScheme scheme) { controlSchemes_.push_back(std::move(scheme)); }

  const std::vector<std::unique_ptr<InputActionMap>>& ActionMaps() const { return maps_; }
  InputActionMap* FindActionMap(std::string_view nameOrId) const;
  // "Map/Action", or an action name searched in every map; null when absent.
  InputAction* FindAction(std::string_view path) const;
  // The first binding equal in path (and, when given, in groups) to `match`, or null.
  const InputBinding* FindBinding(const InputBinding& match, InputAction** action = nullptr) const;
  const std::vector<InputControlScheme>& ControlSchemes() const { return controlSchemes_; }
  // The index of the scheme of that name, or -1.
  int FindControlSchemeIndex(std::string_view name) const;

  void Enable();
  void Disable();
  bool Enabled() const;

  const std::optional<InputBinding>& BindingMask() const { return bindingMask_; }
  void SetBindingMask(std::optional<InputBinding> mask);
  // When set, only controls of these devices are bound.
  const std::optional<std::vector<Ref<InputDevice>>>& Devices() const { return devices_; }
  void SetDevices(std::optional<std::vector<Ref<InputDevice>>> devices);

 private:
  void Reresolve();
  std::string name_;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<InputControlScheme> controlSchemes_;
  std::optional<InputBinding> bindingMask_;
  std::optional<std::vector<Ref<InputDevice>>> devices_;
};

// ---------------------------------------------------------------- reading values

namespace detail {
template <class T>
T ReadControl(const InputControl& c) {
  if constexpr (std::is_same_v<T, bool>)
    return c.IsPressed();
  else if constexpr (std::is_same_v<T, float>)
    return c.ReadFloat();
  else if constexpr (std::is_same_v<T, int>)
    return c.ReadInt();
  else if constexpr (std::is_same_v<T, Vector2>)
    return c.ReadVector2();
  else
    return T{};
}
}  // namespace detail

template <class T>
T InputAction::ReadValue() const {
  if (activeUnit_ < 0 || activeUnit_ >= static_cast<int>(units_.size())) return T{};
  const detail::BindingUnit& unit = units_[static_cast<std::size_t>(activeUnit_)];
  if (unit.composite) {
    auto* typed = dynamic_cast<const InputBindingCompositeOf<T>*>(unit.composite.get());
    return typed ? typed->ReadValue(unit.parts) : T{};
  }
  const InputControl* control = unit.control.Get();
  return control ? detail::ReadControl<T>(*control) : T{};
}

template <class T>
T CallbackContext::ReadValue() const {
  return action ? action->ReadValue<T>() : T{};
}

}  // namespace engine::input
