#pragma once
// Turning a transform toward a target point or a direction, each call one step.
//
// Rotating toward (the plain forms) moves the world rotation toward the look rotation
// by at most rotationSpeed degrees; blending toward (the Smooth forms) takes the
// normalized linear interpolation with factor rotationSpeed clamped to [0, 1], which
// eases in exponentially when called every frame with a constant factor.
// The target forms look along the direction to the target normalized and then
// flattened (y = 0, not normalized again); the direction forms use the direction as
// given. A look direction that is approximately zero leaves the rotation unchanged.
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace fundamentals::TransformExtensions {

void LookToTarget(engine::Transform& transform, const engine::Vector3& target, float rotationSpeed);
void LookTargetSmooth(engine::Transform& transform, const engine::Vector3& target, float rotationSpeed);
void LookInDirection(engine::Transform& transform, const engine::Vector3& direction, float rotationSpeed);
void LookInDirection(engine::Transform& transform, const engine::Vector3& direction, const engine::Vector3& up,
                     float rotationSpeed);
void LookInDirectionSmooth(engine::Transform& transform, const engine::Vector3& direction, float rotationSpeed);
void LookInDirectionSmooth(engine::Transform& transform, const engine::Vector3& direction, const engine::Vector3& up,
                           float rotationSpeed);

}  // namespace fundamentals::TransformExtensions
