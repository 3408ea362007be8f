/*
 * Moves an agent along a planned list of corners, a step per frame, with every step ray cast over
 * the mesh so that the agent stays on its surface. Update first catches up with a rebuilt mesh,
 * then re-plans a blocked path, walks and turns. The stored mesh version tells whether the on-mesh
 * flag and the path still belong to the present mesh, so methods that rely on them call Refresh or
 * compare versions first.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"

namespace engine {

namespace {
// Closer than this to the stopping point counts as there.
constexpr float kArrived = 1e-4f;
// A destination moved by less than this in every axis is the same one.
constexpr float kSameDestination = 0.01f;
}  // namespace

bool NavMeshAgent::IsOnNavMesh() const {
  if (!IsActiveAndEnabled()) return false;
  // The flag holds only for the version it was taken at. After a rebuild the mesh is asked
  // directly, because a const method cannot re-place the agent.
  if (meshVersion_ == NavMesh::Version()) return onMesh_;
  Vector3 mapped;
  return NavMesh::MapPosition(GetTransform().Position(), mapped);
}

bool NavMeshAgent::SetDestination(const Vector3& point) {
  Refresh();
  if (!IsActiveAndEnabled() || !onMesh_) return false;
  // The destination is stored only after this succeeds, so a failed request leaves the old path
  // and its target as they were.
  if (!Follows(point) && !Plan(point)) return false;
  destination_ = point;
  return true;
}

bool NavMeshAgent::Follows(const Vector3& destination) const {
  if (!hasPath_ || replan_ || meshVersion_ != NavMesh::Version()) return false;
  Vector3 moved = destination - destination_;
  // Written as a negated "within" test so that a NaN coordinate counts as moved and leads to a new
  // plan.
  if (!(std::fabs(moved.x) <= kSameDestination && std::fabs(moved.y) <= kSameDestination &&
        std::fabs(moved.z) <= kSameDestination))
    return false;
  NavMeshHit hit;
  return !NavMesh::Raycast(GetTransform().Position(), SteeringTarget(), hit);
}

Vector3 NavMeshAgent::Destination() const { return hasPath_ ? destination_ : GetTransform().Position(); }

Vector3 NavMeshAgent::SteeringTarget() const {
  return hasPath_ && corner_ < path_.corners.size() ? path_.corners[corner_] : GetTransform().Position();
}

float NavMeshAgent::RemainingDistance() const {
  if (!hasPath_) return 0;
  float distance = 0;
  Vector3 previous = GetTransform().Position();
  for (std::size_t i = corner_; i < path_.corners.size(); ++i) {
    distance += math::Distance(previous, path_.corners[i]);
    previous = path_.corners[i];
  }
  return distance;
}

void NavMeshAgent::ResetPath() {
  path_.ClearCorners();
  corner_ = 0;
  hasPath_ = false;
  replan_ = false;
  currentSpeed_ = 0;
  velocity_ = desiredVelocity_ = Vector3(0.0f);
}

void NavMeshAgent::SetVelocity(const Vector3& velocity) {
  currentSpeed_ = math::Magnitude(velocity);
  velocity_ = velocity;
}

void NavMeshAgent::Move(const Vector3& offset) {
  Refresh();
  if (!IsActiveAndEnabled() || !onMesh_) return;
  Vector3 position = GetTransform().Position();
  NavMeshHit hit;
  NavMesh::Raycast(position, position + offset, hit);
  // Raycast fills the position whether it was blocked or got through, so its result needs no check
  // here.
  GetTransform().SetPosition(hit.position);
}

bool NavMeshAgent::Warp(const Vector3& position) {
  Vector3 mapped;
  if (!IsActiveAndEnabled() || !NavMesh::MapPosition(position, mapped)) return false;
  GetTransform().SetPosition(mapped);
  onMesh_ = true;
  meshVersion_ = NavMesh::Version();
  ResetPath();
  return true;
}

void NavMeshAgent::OnEnable() {
  // Taking the version here keeps the next Refresh from placing the agent a second time.
  meshVersion_ = NavMesh::Version();
  Place();
}

void NavMeshAgent::OnDisable() {
  ResetPath();
  onMesh_ = false;
}

void NavMeshAgent::Update() {
  Refresh();
  float dt = Time::DeltaTime();
  // Zero frame time, as in a pause, leaves speed and position untouched.
  if (!onMesh_ || !(dt > 0)) return;
  if (replan_ && hasPath_ && !Plan(destination_)) ResetPath();
  Walk(dt);
  Turn(dt);
}

void NavMeshAgent::Refresh() {
  if (meshVersion_ == NavMesh::Version()) return;
  meshVersion_ = NavMesh::Version();
  if (!Place()) {
    ResetPath();
    return;
  }
  if (hasPath_ && !Plan(destination_)) ResetPath();
}

bool NavMeshAgent::Place() {
  Vector3 mapped;
  onMesh_ = NavMesh::MapPosition(GetTransform().Position(), mapped);
  if (onMesh_) GetTransform().SetPosition(mapped);
  return onMesh_;
}

bool NavMeshAgent::Plan(const Vector3& destination) {
  // Planned into a local path, so that a failure leaves the path in hand intact.
  NavMeshPath path;
  if (!NavMesh::CalculatePath(GetTransform().Position(), destination, path)) return false;
  path_ = std::move(path);
  // Corner 0 is the agent's own mapped position, so the first one to head for is corner 1. A
  // planned path has at least two corners.
  corner_ = 1;
  hasPath_ = true;
  replan_ = false;
  return true;
}

void NavMeshAgent::Walk(float dt) {
  if (!hasPath_) {
    currentSpeed_ = 0;
    velocity_ = desiredVelocity_ = Vector3(0.0f);
    return;
  }
  Vector3 position = GetTransform().Position();
  Vector3 heading = math::Normalize(SteeringTarget() - position);
  float toStop = RemainingDistance() - stoppingDistance;
  if (toStop <= kArrived) {
    currentSpeed_ = 0;
    velocity_ = desiredVelocity_ = Vector3(0.0f);
    return;
  }
  float rate = std::max(acceleration, 0.0f);
  float wanted = isStopped ? 0 : std::max(speed, 0.0f);
  // The highest speed from which braking at `rate` still halts within toStop, from v * v = 2 * a *
  // d. With acceleration 8 and 1 unit left it is 4; a speed of 3.5 starts to fall about 0.77 units
  // before the stop.
  if (autoBraking) wanted = std::min(wanted, std::sqrt(2 * rate * toStop));
  desiredVelocity_ = heading * wanted;
  currentSpeed_ = math::MoveTowards(currentSpeed_, wanted, rate * dt);

  // Along the corners, never past the stopping point.
  float step = std::min(currentSpeed_ * dt, toStop);
  const std::size_t last = path_.corners.size() - 1;
  // Distance left over at a corner carries on into the next leg, so corners cost no time: a step
  // of 0.5 with 0.2 to the corner goes 0.3 along the leg after it.
  while (step > 1e-6f) {
    Vector3 target = path_.corners[corner_];
    Vector3 leg = target - position;
    float length = math::Magnitude(leg);
    bool reaches = length <= step;
    Vector3 end = reaches ? target : position + leg * (step / length);
    NavMeshHit hit;
    bool blocked = NavMesh::Raycast(position, end, hit);
    if (length > 1e-6f) heading = leg / length;
    position = hit.position;
    if (blocked) {
      replan_ = true;  // pushed off the path: the leg no longer holds
      break;
    }
    if (!reaches) break;
    step -= length;
    if (corner_ == last) break;
    ++corner_;
  }
  GetTransform().SetPosition(position);
  velocity_ = heading * currentSpeed_;
}

void NavMeshAgent::Turn(float dt) {
  Vector3 flat(velocity_.x, 0, velocity_.z);
  // Without horizontal motion there is no direction to face, and the rotation is kept.
  if (math::SqrMagnitude(flat) < 1e-8f) return;
  Transform& t = GetTransform();
  t.SetRotation(math::RotateTowards(t.Rotation(), math::LookRotation(flat), std::max(angularSpeed, 0.0f) * dt));
}

void NavMeshAgent::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("speed", speed);
  archive.Field("angularSpeed", angularSpeed);
  archive.Field("acceleration", acceleration);
  archive.Field("stoppingDistance", stoppingDistance);
  archive.Field("autoBraking", autoBraking);
}

}  // namespace engine
