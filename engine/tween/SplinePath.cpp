/*
 * Answers length and distance queries from a world-space curve built out of local waypoints. The
 * curve is cached and built again on the next query after the setter or Serialize has run, or when
 * the transform's placement differs from the one it was measured at.
 */
#include "engine/tween/SplinePath.h"

#include <algorithm>

#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"

namespace engine {

void SplinePath::SetWaypoints(std::vector<Vector3> waypoints) {
  _waypoints = std::move(waypoints);
  _measured = false;
}

const TweenPath& SplinePath::World() const {
  const Transform& transform = GetTransform();
  const Placement now{transform.Position(), transform.Rotation(), transform.LossyScale()};
  if (!_measured || !(now == _measuredAt)) {
    std::vector<Vector3> points;
    points.reserve(_waypoints.size());
    for (const Vector3& local : _waypoints) points.push_back(transform.TransformPoint(local));
    _world = TweenPath(std::move(points), _subdivisions);
    _measuredAt = now;
    _measured = true;
  }
  return _world;
}

float SplinePath::Length() const { return World().Length(); }

Vector3 SplinePath::PositionAtDistance(float distance) const {
  const TweenPath& path = World();
  if (path.Waypoints().empty()) return GetTransform().Position();
  const float length = path.Length();
  if (length <= 0.0f) return path.Waypoints().front();
  // Evaluate takes a share of the path, so 5 units along a length of 20 become 0.25.
  return path.Evaluate(std::clamp(distance, 0.0f, length) / length);
}

void SplinePath::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_waypoints", _waypoints);
  archive.Field("_subdivisions", _subdivisions);
  // Reading may have replaced the waypoints or subdivisions, which the placement check in World()
  // would not notice.
  _measured = false;
}

}  // namespace engine
