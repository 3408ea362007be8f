/*
 * Two stateless single steps for a character controller; `speed` is the length of this one step,
 * so any scaling by frame time has to happen before the call.
 */
#include "units/movement/CharacterControllerExtensions.h"

namespace units::CharacterControllerExtensions {

namespace math = engine::math;

void MoveToPoint(engine::CharacterController& controller, const engine::Vector3& from, const engine::Vector3& to,
                 float speed) {
  engine::Vector3 offset = to - from;
  if (math::SqrMagnitude(offset) < 1e-10f) return;
  engine::Vector3 step = math::Normalize(offset) * speed;
  // With speed 2, an offset of length 5 gives a step of 2, while one of length 1 is used whole and
  // ends on the point.
  controller.Move(math::SqrMagnitude(offset) > math::SqrMagnitude(step) ? step : offset);
}

void MoveTowardsTarget(engine::CharacterController& controller, const engine::Vector3& from,
                       const engine::Vector3& to, float speed) {
  engine::Vector3 offset = to - from;
  if (math::Magnitude(offset) > 0.1f) controller.Move(math::Normalize(offset) * speed);
}

}  // namespace units::CharacterControllerExtensions
