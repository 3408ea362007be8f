#pragma once
// An agent that walks the navigation mesh (see NavMesh.h).
//
// Promises:
// - On the mesh: while it is active and enabled and its position maps onto the mesh
//   (within the query extents). It is placed (snapped onto the surface) when enabled,
//   when warped and whenever the mesh is rebuilt; an agent with a path then re-plans
//   it to its destination.
// - SetDestination computes the path at once (PathPending() is always false): true
//   with a complete or partial path, false (nothing changed) off the mesh.
//   Destination() is exactly the point set, or the agent's position while it has no
//   path.
// - A path is kept, not planned again, when SetDestination is handed the destination
//   it follows (within 0.01 in each axis), the mesh has not been rebuilt since it was
//   planned, no leg of it was found blocked, and the corner headed for is still in a
//   straight, open line from the agent (so units handed the same point every few
//   frames do not re-plan each time). Destination() then becomes the new point; the
//   path still ends where it was planned to. RemainingDistance() is the length along the path's corners from the agent's
//   position to the path's end, 0 without a path.
// - Each Update (scaled frame time) an agent with a path and not stopped speeds up by
//   `acceleration` towards `speed` (with `autoBraking`, slows so that it halts at the
//   stopping distance), walks the corners in turn, and turns its transform towards
//   its heading by `angularSpeed` degrees per second. Within `stoppingDistance` of the
//   path's end it stands still, and walks again once pushed beyond it. `isStopped`
//   brakes at `acceleration` and keeps the path. Velocity() is the current velocity;
//   DesiredVelocity() the one it steers for.
// - Move(offset) moves along the surface, stopping at its edge; Warp(position) puts
//   the agent on the mesh point nearest to position (false when there is none) and
//   drops its path. Disabling the agent drops its path and velocity.
// - Serialized: "speed", "angularSpeed", "acceleration", "stoppingDistance",
//   "autoBraking".
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Component.h"

namespace engine {

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  bool autoBraking = true;
  bool isStopped = false;

  bool IsOnNavMesh() const;
  bool SetDestination(const Vector3& point);
  Vector3 Destination() const;
  bool HasPath() const { return hasPath_; }
  bool PathPending() const { return false; }
  const NavMeshPath& Path() const { return path_; }
  NavMeshPathStatus PathStatus() const { return path_.status; }
  // The corner the agent heads for (its position without a path).
  Vector3 SteeringTarget() const;
  float RemainingDistance() const;
  void ResetPath();
  void Stop() { isStopped = true; }
  void Resume() { isStopped = false; }

  Vector3 Velocity() const { return velocity_; }
  // Sets the current speed to the length of `velocity` (the heading stays the path's).
  void SetVelocity(const Vector3& velocity);
  Vector3 DesiredVelocity() const { return desiredVelocity_; }

  void Move(const Vector3& offset);
  bool Warp(const Vector3& position);

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Follows a rebuilt mesh: re-places the agent and re-plans its path.
  void Refresh();
  bool Place();
  bool Plan(const Vector3& destination);
  // The path in hand still serves for `destination` (see the reuse rule above).
  bool Follows(const Vector3& destination) const;
  void Walk(float dt);
  void Turn(float dt);

  NavMeshPath path_;
  std::size_t corner_ = 0;  // the corner headed for
  bool hasPath_ = false;
  bool onMesh_ = false;
  std::uint64_t meshVersion_ = 0;
  bool replan_ = false;  // a leg was blocked: plan afresh next update
  Vector3 destination_{0.0f};
  float currentSpeed_ = 0;
  Vector3 velocity_{0.0f};
  Vector3 desiredVelocity_{0.0f};
};

}  // namespace engine
