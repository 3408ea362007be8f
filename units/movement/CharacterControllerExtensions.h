#pragma once
#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"

namespace units::CharacterControllerExtensions {

// Moves by `speed` towards `to`, landing on it when it is nearer than that; nothing
// when `from` is already there.
void MoveToPoint(engine::CharacterController& controller, const engine::Vector3& from, const engine::Vector3& to,
                 float speed);
// Moves by `speed` towards `to` (no landing on it) while it is more than 0.1 away.
void MoveTowardsTarget(engine::CharacterController& controller, const engine::Vector3& from,
                       const engine::Vector3& to, float speed);

}  // namespace units::CharacterControllerExtensions
