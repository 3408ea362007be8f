/*
 * Turns a transform toward a point or along a direction, changing only its rotation. The target
 * versions first reduce the point to a horizontal direction; the others use the direction as
 * given. Each call makes a single step, limited in degrees or blended by a fraction, so a gradual
 * turn needs repeated calls.
 */
#include "fundamentals/utilities/TransformExtensions.h"

namespace fundamentals::TransformExtensions {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

Vector3 FlatLook(const engine::Transform& transform, const Vector3& target) {
  Vector3 d = math::Normalize(target - transform.Position());
  // Cleared after normalizing, so the result can be shorter than 1: an offset of (3, 4, 0) gives
  // (0.6, 0, 0). A target straight above gives zero, which the helpers below skip.
  d.y = 0;
  return d;
}

void RotateToward(engine::Transform& transform, const Vector3& direction, const Vector3& up, float maxDegrees) {
  // A zero direction defines no rotation, so the present one is kept.
  if (math::Approximately(direction, math::Zero)) return;
  transform.SetRotation(math::RotateTowards(transform.Rotation(), math::LookRotation(direction, up), maxDegrees));
}

// The factor is a share of the remaining turn: repeating 0.5 covers half, then half of what is
// left.
void BlendToward(engine::Transform& transform, const Vector3& direction, const Vector3& up, float factor) {
  if (math::Approximately(direction, math::Zero)) return;
  transform.SetRotation(math::Lerp(transform.Rotation(), math::LookRotation(direction, up), factor));
}

}  // namespace

void LookToTarget(engine::Transform& transform, const Vector3& target, float rotationSpeed) {
  RotateToward(transform, FlatLook(transform, target), math::Up, rotationSpeed);
}

void LookTargetSmooth(engine::Transform& transform, const Vector3& target, float rotationSpeed) {
  BlendToward(transform, FlatLook(transform, target), math::Up, rotationSpeed);
}

void LookInDirection(engine::Transform& transform, const Vector3& direction, float rotationSpeed) {
  RotateToward(transform, direction, math::Up, rotationSpeed);
}

void LookInDirection(engine::Transform& transform, const Vector3& direction, const Vector3& up, float rotationSpeed) {
  RotateToward(transform, direction, up, rotationSpeed);
}

void LookInDirectionSmooth(engine::Transform& transform, const Vector3& direction, float rotationSpeed) {
  BlendToward(transform, direction, math::Up, rotationSpeed);
}

void LookInDirectionSmooth(engine::Transform& transform, const Vector3& direction, const Vector3& up,
                           float rotationSpeed) {
  BlendToward(transform, direction, up, rotationSpeed);
}

}  // namespace fundamentals::TransformExtensions
