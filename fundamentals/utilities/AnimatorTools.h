#pragma once
// Animator helpers: a routine that moves a float parameter at a fixed rate, and the
// values that drive walk/run blends.
#include <string_view>

#include "engine/animation/Animator.h"
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace fundamentals::AnimatorTools {

// A routine for the caller to run (Component::StartRoutine) that moves the float
// parameter toward targetVal by 1/time units per second of scaled frame time: `time`
// is the duration of a change of 1, not of the whole move, and 0 arrives in one step.
// It reads the parameter once, at its first step (the call itself), steps once per
// frame, and ends on arrival or when the animator is destroyed.
engine::Task<void> SettingFloat(engine::Animator& animator, int parameter, float targetVal, float time);
engine::Task<void> SettingFloat(engine::Animator& animator, std::string_view parameter, float targetVal, float time);

// The direction in the transform's own horizontal frame, normalized and rounded to 3
// decimals: the transform's forward gives (0, 0, 1), its right (1, 0, 0). `speed` does
// not enter.
engine::Vector3 GetAnimatorMovementDirection(const engine::Transform& transform, const engine::Vector3& direction,
                                             float speed);

// 0 at speed 0; 0.5 * speed / walkingSpeed up to the walking speed; 0.5 * speed /
// runningSpeed + 0.5 up to the running speed; 1 above (the curve jumps at the walking
// speed).
float GetAnimatorMovementParam(float walkingSpeed, float runningSpeed, float speed);

}  // namespace fundamentals::AnimatorTools
