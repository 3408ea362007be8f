#pragma once
// A headless animator: float, bool and integer parameters and triggers, by name or by
// hash (StringToHash). There is no state machine; it keeps what it is given so that
// game code and tests can read it back.
//
// Promises:
// - A parameter exists from its first set; reading one never set gives 0 / false.
//   Each kind has its own parameters, so a name may be a float and a bool at once.
// - The damped SetFloat moves the value toward the target as a critically damped
//   spring whose settling time is about dampTime (the velocity is kept per
//   parameter); dampTime <= 0 sets the target at once. A direct SetFloat resets the
//   velocity.
// - A trigger stays set until ResetTrigger (nothing consumes it here).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/scene/Component.h"

namespace engine {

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
  void Rebind() {
    floats_.clear();
    bools_.clear();
    ints_.clear();
    triggers_.clear();
  }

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
  std::unordered_map<int, FloatParameter> floats_;
  std::unordered_map<int, bool> bools_;
  std::unordered_map<int, int> ints_;
  std::unordered_map<int, Trigger> triggers_;
};

}  // namespace engine
