#pragma once
// A headless animator: float, bool and integer parameters and triggers, by name or by
// hash (StringToHash), and, with a controller (AnimatorController.h), its state
// machine. Nothing is posed or drawn; states, times and transitions are kept and
// reported.
//
// Parameters:
// - A parameter exists from its first set; reading one never set gives 0 / false
//   (with a controller, its default). Each kind has its own parameters, so a name
//   may be a float and a bool at once.
// - The damped SetFloat moves the value toward the target as a critically damped
//   spring whose settling time is about dampTime (the velocity is kept per
//   parameter); dampTime <= 0 sets the target at once. A direct SetFloat resets the
//   velocity.
// - A trigger stays set until ResetTrigger or until a transition whose conditions
//   name it starts (it is consumed then).
// Without a controller nothing else happens: the parameters are kept for readers.
//
// The state machine (with a controller), evaluated for every enabled animator in the
// after-update phase of the frame (after LateUpdate), in order of enabling, by the
// frame's scaled time (`updateMode` Normal) or unscaled time (UnscaledTime). For each
// layer, in order:
//   1. The first evaluation after enabling enters the default state (OnStateEnter of
//      its behaviours) at time 0 and goes on with step 3.
//   2. The current state's time advances by dt x its speed, and its clip's events
//      whose time was passed fire (once per pass through a looping clip; an event at
//      0 fires on the first advance of a state). During a transition the destination
//      advances too, and when the transition has lasted its duration the destination
//      becomes the current state, firing the events its time has passed.
//   3. Transitions are tested: the any-state transitions first, then those of the
//      current state, or during a transition those of the destination (which so
//      interrupts it: the destination becomes the source of the new transition). The
//      first whose conditions all hold, and whose exit time (normalized time of its
//      source) is reached when it has one, starts: its triggers are reset, the source's
//      behaviours get OnStateExit, then the destination's OnStateEnter. A transition of
//      no duration ends at once. An any-state transition to the state it would leave
//      (or to the running transition's destination) starts only with
//      canTransitionToSelf.
// Clip events fire only for the layer's current state.
//
// Disabling resets the animator: the default states are entered again at the next
// evaluation, and the parameters go back to their defaults (trigger counts stay).
// Rebind() does the same and forgets the trigger counts. Behaviours are copied from
// the controller when first asked for (GetBehaviours) or first evaluated, and again
// when the controller changes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/scene/Component.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator final : public Component {
 public:
  // Deterministic 32-bit hash of the name (FNV-1a).
  static int StringToHash(std::string_view name);

  // The last request made for a float: its target and its damping time (0 when set
  // directly).
  struct FloatRequest {
    float target = 0;
    float dampTime = 0;
  };

  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetFloat(int id, float value);
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloat(StringToHash(name), value, dampTime, deltaTime);
  }
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int id) const;
  std::optional<FloatRequest> LastFloatRequest(std::string_view name) const { return LastFloatRequest(StringToHash(name)); }
  std::optional<FloatRequest> LastFloatRequest(int id) const;

  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetBool(int id, bool value) { bools_[id] = value; }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const;

  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetInteger(int id, int value) { ints_[id] = value; }
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int id) const;

  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
  bool IsTriggerSet(int id) const;
  // How many times SetTrigger was called for it.
  int TriggerCount(std::string_view name) const { return TriggerCount(StringToHash(name)); }
  int TriggerCount(int id) const;

  // Back to the initial state, as if nothing had been set (trigger counts included).
  void Rebind();

  // ---- the state machine
  const Ref<AnimatorController>& Controller() const { return controller_; }
  void SetController(Ref<AnimatorController> controller);
  AnimatorUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }

  int LayerCount() const;
  // The current state's name; empty before the layer entered its default state.
  const std::string& CurrentStateName(int layer) const;
  // Time in the current state over its duration (1 for a state of no duration).
  float CurrentNormalizedTime(int layer) const;
  bool IsInTransition(int layer) const;
  // The running transition's destination; empty when none runs.
  const std::string& NextStateName(int layer) const;

  // This animator's behaviours of class T: layer by layer, state by state, in the
  // controller's order.
  template <class T>
  std::vector<Ref<T>> GetBehaviours() {
    std::vector<Ref<T>> out;
    for (const auto& behaviour : Behaviours())
      if (auto* typed = dynamic_cast<T*>(behaviour.get())) out.emplace_back(typed);
    return out;
  }

  // Evaluates the state machine once by `deltaTime` seconds (the frame does it by
  // itself; this is for tools and tests).
  void Update(float deltaTime);

  void Serialize(Archive& archive) override;

 protected:
  // The frame's per-frame hook stays reachable beside the explicit step above.
  using Component::Update;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct FloatParameter {
    float value = 0;
    float velocity = 0;
    FloatRequest request;
  };
  struct Trigger {
    bool set = false;
    int count = 0;
  };
  struct LayerState {
    int current = -1;
    float time = 0;  // seconds in the current state
    bool fresh = false;
    int next = -1;
    float nextTime = 0;
    float elapsed = 0;
    float duration = 0;
  };
  friend class AnimatorSystem;

  const std::vector<std::shared_ptr<StateMachineBehaviour>>& Behaviours();
  void ResetState(bool forgetCounts);
  void ApplyDefaults();
  bool Holds(const AnimatorTransition& transition, const AnimatorState& source, float sourceTime) const;
  // False when a notice reset or re-targeted the animator (the pass stops there).
  bool EvaluateLayer(int index, float deltaTime);
  bool Advance(int layer, int state, float from, float to, bool fromStart);
  bool TestTransitions(int layer);
  bool Notify(int layer, int state, bool enter);
  float NormalizedTime(const AnimatorState& state, float time) const;

  std::unordered_map<int, FloatParameter> floats_;
  std::unordered_map<int, bool> bools_;
  std::unordered_map<int, int> ints_;
  std::unordered_map<int, Trigger> triggers_;

  Ref<AnimatorController> controller_;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  std::vector<LayerState> layers_;
  // The copies of the controller's behaviours, and where each state's start.
  std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours_;
  std::vector<std::vector<std::size_t>> stateBehaviourStart_;
  const AnimatorController* behavioursOf_ = nullptr;
  bool behavioursMade_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace engine
