#pragma once
// An animator controller: the state machine an Animator plays (Animator.h).
//
// In data files (every member but the names optional):
//   {"kind": "asset", "$type": "Engine.AnimatorController, Engine",
//    "parameters": [{"name": "MovementSpeed", "type": "Float", "default": 0},
//                   {"name": "Show", "type": "Trigger"}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": {"$asset": "Animations/Idle"}, "length": 1, "speed": 1,
//                  "behaviours": [{"$type": "...", ...}],
//                  "transitions": [{"destination": "Run", "duration": 0.1, "hasExitTime": false,
//                                   "exitTime": 1, "conditions": [{"mode": "Greater",
//                                   "parameter": "MovementSpeed", "threshold": 0.1}]}]}],
//      "anyStateTransitions": [{"destination": "Idle", "canTransitionToSelf": false, ...}]}]}
// Parameter types: "Float", "Int", "Bool", "Trigger". Condition modes: "If" and
// "IfNot" (bool and trigger), "Greater" and "Less" (float and int), "Equals" and
// "NotEqual" (int). A state plays its clip, or, without one, lasts `length` seconds
// and does not loop. `exitTime` is in normalized time of the source state; `duration`
// in seconds. The default state is the first when not named.
//
// Promises: a controller refers to its states and parameters by name; an unknown name,
// a state name used twice in a layer, or a condition mode that does not fit its
// parameter refuses the file (Validate, for controllers made in code, throws
// std::invalid_argument with the same message).
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/scene/Object.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
  int hash = 0;  // resolved

  void Serialize(Archive& archive);
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;  // resolved
  int hash = 0;                                              // resolved

  void Serialize(Archive& archive);
};

struct AnimatorTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;
  bool canTransitionToSelf = true;  // read for any-state transitions
  int destinationIndex = -1;        // resolved

  void Serialize(Archive& archive);
};

struct AnimatorState {
  std::string name;
  Ref<AnimationClip> clip;
  float length = 1;
  float speed = 1;
  std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
  std::vector<AnimatorTransition> transitions;

  // The clip's length, or `length` without a clip.
  float Duration() const;
  void Serialize(Archive& archive);
};

struct AnimatorLayer {
  std::string name;
  std::string defaultState;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;
  int defaultIndex = 0;  // resolved

  int FindState(const std::string& stateName) const;
  void Serialize(Archive& archive);
};

class AnimatorController final : public ScriptableObject {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  // Resolves the names; throws std::invalid_argument on the first that does not fit.
  void Validate();
  const AnimatorParameter* FindParameter(const std::string& name) const;

  void Serialize(Archive& archive) override;
};

}  // namespace engine
