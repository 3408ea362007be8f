/*
 * Carries out single movement steps on different kinds of body behind one interface. The
 * strategies look up their body on each call and do nothing when it is gone. The character
 * controller and transform ones keep no progress between calls, while the path follower keeps its
 * remaining corners and the agent strategy a timer that limits new destinations. The unit of
 * `speed` depends on strategy and method, so a caller has to know which one it drives before
 * scaling by time.
 */
#include "units/movement/MovementStrategies.h"

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"
#include "units/movement/CharacterControllerExtensions.h"

namespace units {

namespace math = engine::math;
using engine::Vector3;

// ---------------------------------------------------------------- character controller

void CharacterControllerMovement::MoveToPoint(const Vector3& point, float speed) {
  if (engine::CharacterController* controller = _controller.Get())
    CharacterControllerExtensions::MoveToPoint(*controller, controller->GetTransform().Position(), point, speed);
}

void CharacterControllerMovement::MoveInDirection(const Vector3& direction, float speed) {
  // There is no end point to stop at, so the step has the full length `speed`.
  if (engine::CharacterController* controller = _controller.Get()) controller->Move(math::Normalize(direction) * speed);
}

void CharacterControllerMovement::Serialize(engine::Archive& archive) {
  IMovementBehaviour::Serialize(archive);
  archive.Field("_controller", _controller);
}

// ---------------------------------------------------------------- along a path

void CCNavigationMovement::UpdatePath(const Vector3& target) {
  engine::CharacterController* controller = _controller.Get();
  if (!controller) return;
  engine::NavMesh::CalculatePath(controller->GetTransform().Position(), target, _path);
  _currentPath = _path.corners;
  // The ends of the path are the controller's own position and the target, so only the corners
  // between stay: start, A, B, target becomes A, B. A straight path of two corners ends up empty.
  if (!_currentPath.empty()) _currentPath.pop_back();
  // Tested again because the removal above may have emptied the list, and erasing from an empty
  // vector is undefined.
  if (!_currentPath.empty()) _currentPath.erase(_currentPath.begin());
}

void CCNavigationMovement::MoveToPoint(const Vector3& point, float speed) {
  engine::CharacterController* controller = _controller.Get();
  if (!controller) return;
  // The flag forces a new path before the interval is over; it is cleared once served, so it
  // counts for one call. Otherwise the stored corners are used up first.
  if (_pathWatch.CheckTime(PathUpdateInterval) || requirePathUpdate) {
    UpdatePath(point);
    requirePathUpdate = false;
    _pathWatch.ResetTime();
  }
  engine::Transform& transform = controller->GetTransform();
  // With no corner left in between, the controller heads straight for the `point` of this call.
  if (_currentPath.empty()) {
    CharacterControllerExtensions::MoveToPoint(*controller, transform.Position(), point, speed);
    return;
  }
  Vector3 corner = _currentPath.front();
  CharacterControllerExtensions::MoveToPoint(*controller, transform.Position(), corner, speed);
  // The position is read again after the move, so a corner reached in this step is dropped now and
  // the next call aims at the one after it. At most one corner goes per call.
  if (math::Distance(transform.Position(), corner) < CornerReachedDistance) _currentPath.erase(_currentPath.begin());
}

bool CCNavigationMovement::IsOnNavMesh(const Vector3& point, float range, Vector3& nearest) const {
  // Gives `nearest` a defined value on every way out: it stays `point` unless a sampled position
  // replaces it below.
  nearest = point;
  engine::CharacterController* controller = _controller.Get();
  if (!controller) return false;
  Vector3 from = controller->GetTransform().Position() + controller->Center();
  engine::NavMeshHit hit;
  // An unblocked ray means that the point can be reached in a straight line, so it is used
  // unchanged; otherwise the closest mesh position within `range` is taken.
  if (!engine::NavMesh::Raycast(from, point, hit)) return true;
  if (engine::NavMesh::SamplePosition(point, hit, range)) {
    nearest = hit.position;
    return true;
  }
  return false;
}

void CCNavigationMovement::MoveInDirection(const Vector3& direction, float speed) {
  engine::CharacterController* controller = _controller.Get();
  if (!controller) return;
  Vector3 position = controller->GetTransform().Position();
  Vector3 nearest;
  // The 1.5 limits only the search. With a speed of 0.1 and a sampled point 1.2 away, MoveToPoint
  // still covers just 0.1 towards it.
  if (IsOnNavMesh(position + math::Normalize(direction) * speed, 1.5f, nearest))
    CharacterControllerExtensions::MoveToPoint(*controller, position, nearest, speed);
  else
    engine::Log::Info("Can't go in that direction!");
}

void CCNavigationMovement::Serialize(engine::Archive& archive) {
  IMovementBehaviour::Serialize(archive);
  archive.Field("requirePathUpdate", requirePathUpdate);
  archive.Field("_controller", _controller);
}

// ---------------------------------------------------------------- navigation agent

void NavMeshMovement::MoveToPoint(const Vector3& point, float speed) {
  engine::NavMeshAgent* agent = _agent.Get();
  if (!agent || !agent->Enabled()) return;
  // Calls between updates are ignored, including a changed point or speed, unless the agent is
  // stopped; then the order is taken at once.
  if (!_pathWatch.CheckTime(_pathUpdateRate) && !agent->isStopped) return;
  agent->isStopped = false;
  agent->speed = speed;
  agent->angularSpeed = _rotationSpeed;
  _movementDirection = math::Normalize(agent->DesiredVelocity());
  agent->SetDestination(point);
  _pathWatch.ResetTime();
}

void NavMeshMovement::MoveInDirection(const Vector3& direction, float speed) {
  engine::NavMeshAgent* agent = _agent.Get();
  if (!agent || !agent->Enabled()) return;
  // Moves the agent directly, without a path or the timer. Here `speed` is the length of the step,
  // not units per second as in MoveToPoint.
  agent->Move(math::Normalize(direction) * speed);
}

bool NavMeshMovement::IsOnNavMesh(const Vector3& point, float range) const {
  engine::NavMeshHit hit;
  // Tests only for mesh within `range` of the point, not whether the agent can get there.
  return engine::NavMesh::SamplePosition(point, hit, range);
}

void NavMeshMovement::StopMovement() {
  engine::NavMeshAgent* agent = _agent.Get();
  if (!agent || !agent->IsActiveAndEnabled() || !agent->IsOnNavMesh()) return;
  // The stopped flag also lets the next MoveToPoint through before its interval is over. Zeroing
  // the velocity below keeps the agent from gliding on.
  agent->isStopped = true;
  agent->SetVelocity(Vector3(0.0f));
}

void NavMeshMovement::Serialize(engine::Archive& archive) {
  IMovementBehaviour::Serialize(archive);
  archive.Field("_agent", _agent);
  archive.Field("_rotationSpeed", _rotationSpeed);
  archive.Field("_pathUpdateRate", _pathUpdateRate);
}

// ---------------------------------------------------------------- rigid body

void RigidbodyMovement::MoveToPoint(const Vector3& point, float speed) {
  engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return;
  Vector3 offset = point - body->Position();
  // Also avoids a needless force at the target; the body keeps the velocity it has.
  if (math::SqrMagnitude(offset) < 1e-10f) return;
  // Caps the offset at length 1, which gives full speed from afar and a slowdown within the last
  // unit: at speed 4, an offset of 10 asks for velocity 4 and one of 0.25 for velocity 1.
  offset = math::ClampMagnitude(offset, 1.0f);
  // Subtracting the current velocity makes the change reach the wanted one instead of piling up:
  // at 3 with 4 wanted, 1 is added.
  body->AddForce(offset * speed - body->Velocity(), engine::ForceMode::VelocityChange);
}

void RigidbodyMovement::MoveInDirection(const Vector3& direction, float speed) {
  engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return;
  // Here `speed` is a distance for this step, so it needs time scaling that MoveToPoint does not.
  body->MovePosition(body->GetTransform().Position() + math::Normalize(direction) * speed);
}

void RigidbodyMovement::Serialize(engine::Archive& archive) {
  IMovementBehaviour::Serialize(archive);
  archive.Field("_rigidbody", _rigidbody);
}

// ---------------------------------------------------------------- transform

void TransformMovement::MoveToPoint(const Vector3& point, float speed) {
  if (engine::Transform* transform = _transform.Get())
    transform->SetPosition(math::MoveTowards(transform->Position(), point, speed));
}

void TransformMovement::MoveInDirection(const Vector3& direction, float speed) {
  if (engine::Transform* transform = _transform.Get()) {
    Vector3 position = transform->Position();
    // The target lies exactly `speed` away, so for a positive speed the limit cuts nothing off and
    // the full step is made.
    transform->SetPosition(math::MoveTowards(position, position + math::Normalize(direction) * speed, speed));
  }
}

void TransformMovement::Serialize(engine::Archive& archive) {
  IMovementBehaviour::Serialize(archive);
  archive.Field("_transform", _transform);
}

}  // namespace units
