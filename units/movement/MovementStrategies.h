#pragma once
// The movement strategies, one per kind of body. Made in code by their handler, or
// authored as an instance inside a handler's field ("$type" and their fields).
// Normalising a vector shorter than 0.00001 gives zero throughout.
#include <vector>

#include "engine/core/Math.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "fundamentals/utilities/Timers.h"
#include "units/movement/IMovementBehaviour.h"

namespace units {

// The character controller's collision-aware move.
class CharacterControllerMovement : public IMovementBehaviour {
 public:
  CharacterControllerMovement() = default;
  explicit CharacterControllerMovement(engine::Ref<engine::CharacterController> controller)
      : _controller(std::move(controller)) {}

  void MoveToPoint(const engine::Vector3& point, float speed) override;
  void MoveInDirection(const engine::Vector3& direction, float speed) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::CharacterController> _controller;
};

// The character controller along the corners of a navigation path, re-planned at
// most every 0.5 s (or at once when `requirePathUpdate` is set). Without a path it
// heads straight for the point.
class CCNavigationMovement : public IMovementBehaviour {
 public:
  static constexpr float PathUpdateInterval = 0.5f;
  static constexpr float CornerReachedDistance = 0.2f;

  bool requirePathUpdate = false;

  CCNavigationMovement() = default;
  explicit CCNavigationMovement(engine::Ref<engine::CharacterController> controller)
      : _controller(std::move(controller)) {}

  void MoveToPoint(const engine::Vector3& point, float speed) override;
  // Steps towards the nearest reachable point in that direction, or logs "Can't go
  // in that direction!" and stays.
  void MoveInDirection(const engine::Vector3& direction, float speed) override;

  // The inner corners of a path from the controller to `target`.
  void UpdatePath(const engine::Vector3& target);
  // Whether `point` is reachable in a straight line on the mesh from the
  // controller's centre, else whether the mesh lies within `range` of it; `nearest`
  // is the point to go to (the point itself when false).
  bool IsOnNavMesh(const engine::Vector3& point, float range, engine::Vector3& nearest) const;

  const std::vector<engine::Vector3>& CurrentPath() const { return _currentPath; }

  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::CharacterController> _controller;
  fundamentals::PassiveStopWatch _pathWatch;
  engine::NavMeshPath _path;
  std::vector<engine::Vector3> _currentPath;
};

// The navigation agent: MoveToPoint hands it the destination (with `speed` as its
// speed in units per second) at most once per `_pathUpdateRate` while it moves, and
// at once while it is stopped. Nothing happens while the agent is disabled.
class NavMeshMovement : public IMovementBehaviour {
 public:
  NavMeshMovement() = default;
  NavMeshMovement(engine::Ref<engine::NavMeshAgent> agent, float rotationSpeed, float updateRate)
      : _agent(std::move(agent)), _rotationSpeed(rotationSpeed), _pathUpdateRate(updateRate) {}

  void MoveToPoint(const engine::Vector3& point, float speed) override;
  void MoveInDirection(const engine::Vector3& direction, float speed) override;

  // The agent's desired heading when the destination was last handed over.
  engine::Vector3 MovementDirection() const { return _movementDirection; }
  // Whether the mesh lies within `range` of `point`.
  bool IsOnNavMesh(const engine::Vector3& point, float range) const;
  // Stops an agent that is active, enabled and on the mesh, and zeroes its velocity.
  void StopMovement();

  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::NavMeshAgent> _agent;
  float _rotationSpeed = 0;
  float _pathUpdateRate = 0;
  fundamentals::PassiveStopWatch _pathWatch;
  engine::Vector3 _movementDirection{0.0f};
};

// MoveToPoint sets the body's velocity at once to the offset (limited to length 1)
// times `speed` (units per second), so it slows within the last unit; MoveInDirection
// moves it kinematically.
class RigidbodyMovement : public IMovementBehaviour {
 public:
  RigidbodyMovement() = default;
  explicit RigidbodyMovement(engine::Ref<engine::Rigidbody> rigidbody) : _rigidbody(std::move(rigidbody)) {}

  void MoveToPoint(const engine::Vector3& point, float speed) override;
  void MoveInDirection(const engine::Vector3& direction, float speed) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::Rigidbody> _rigidbody;
};

// Sets the position (a negative speed moves away from the point).
class TransformMovement : public IMovementBehaviour {
 public:
  TransformMovement() = default;
  explicit TransformMovement(engine::Ref<engine::Transform> transform) : _transform(std::move(transform)) {}

  void MoveToPoint(const engine::Vector3& point, float speed) override;
  void MoveInDirection(const engine::Vector3& direction, float speed) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::Transform> _transform;
};

}  // namespace units
