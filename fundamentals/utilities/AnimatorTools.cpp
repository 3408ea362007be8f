/*
 * Steps an animator float toward a target over frames, and computes blend values without touching
 * an animator. Both SettingFloat overloads hand over to one coroutine, which reads the parameter
 * once and then writes its own running value, so a change made elsewhere during the move is
 * overwritten at the next step.
 */
#include "fundamentals/utilities/AnimatorTools.h"

#include <cmath>
#include <limits>

#include "engine/async/Wait.h"
#include "engine/core/Time.h"

namespace fundamentals::AnimatorTools {
namespace {

// Holds a Ref by value because the animator may be destroyed while the coroutine is suspended; it
// is fetched again before each write.
engine::Task<void> MoveFloat(engine::Ref<engine::Animator> animator, int parameter, float targetVal, float time) {
  engine::Animator* first = animator.Get();
  if (!first) co_return;
  float value = first->GetFloat(parameter);
  const float rate = time == 0 ? std::numeric_limits<float>::max() : 1.0f / time;
  while (value != targetVal) {
    const float step = rate * engine::Time::DeltaTime();
    const float difference = targetVal - value;
    // Landing exactly on the target is what ends the loop. From 0 to 1 with time 2 and frames of
    // 0.5 s, the step is 0.25 and the fourth one arrives.
    if (std::fabs(difference) <= step)
      value = targetVal;
    else
      value += (difference >= 0 ? 1.0f : -1.0f) * step;
    engine::Animator* current = animator.Get();
    if (!current) co_return;
    current->SetFloat(parameter, value);
    co_await engine::NextFrame();
  }
}

}  // namespace

engine::Task<void> SettingFloat(engine::Animator& animator, int parameter, float targetVal, float time) {
  return MoveFloat(engine::Ref<engine::Animator>(animator), parameter, targetVal, time);
}

engine::Task<void> SettingFloat(engine::Animator& animator, std::string_view parameter, float targetVal, float time) {
  return MoveFloat(engine::Ref<engine::Animator>(animator), engine::Animator::StringToHash(parameter), targetVal, time);
}

engine::Vector3 GetAnimatorMovementDirection(const engine::Transform& transform, const engine::Vector3& direction,
                                             float /*speed*/) {
  namespace math = engine::math;
  const engine::Vector3 forward = transform.Forward();
  const float angle = math::Angle(forward, math::Forward);
  float theta = static_cast<float>(angle * 3.14159265358979323846 / 180.0);
  // The sign tells left from right. Facing +x, theta is 90 degrees, and direction (1, 0, 0)
  // becomes (0, 0, 1), straight ahead.
  if (forward.x < 0) theta = -theta;
  const float x = direction.x * std::cos(theta) - direction.z * std::sin(theta);
  const float z = direction.x * std::sin(theta) + direction.z * std::cos(theta);
  const engine::Vector3 flat = math::Normalize(engine::Vector3(x, 0, z));
  return {static_cast<float>(math::RoundHalfEven(flat.x, 3)), 0.0f, static_cast<float>(math::RoundHalfEven(flat.z, 3))};
}

float GetAnimatorMovementParam(float walkingSpeed, float runningSpeed, float speed) {
  // Returning here also avoids 0 / 0 when walkingSpeed is 0.
  if (speed == 0) return 0;
  if (speed <= walkingSpeed) return 0.5f * speed / walkingSpeed;
  // With walking 2 and running 4, speed 1 gives 0.25, 2 gives 0.5 and 3 gives 0.875.
  if (speed <= runningSpeed) return 0.5f * speed / runningSpeed + 0.5f;
  return 1;
}

}  // namespace fundamentals::AnimatorTools
