#pragma once
// A Catmull-Rom path in full 3D through waypoints, walked by share of its length.
//
// Promises: the path passes through every waypoint, in order; its ends continue the
// first and last segments straight (reflected end controls). Evaluate(f) is the point
// at share f of the length measured over `subdivisions` samples per segment, so a
// tween along it moves at an even speed; f is clamped to [0, 1]. No waypoints: the
// origin; one: that point. Replacing the waypoints changes what a running tween
// follows from its next update on.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class TweenPath {
 public:
  explicit TweenPath(std::vector<Vector3> waypoints = {}, int subdivisions = 10);

  void SetWaypoints(std::vector<Vector3> waypoints);
  const std::vector<Vector3>& Waypoints() const { return waypoints_; }
  int Subdivisions() const { return subdivisions_; }
  float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }

  Vector3 Evaluate(float share) const;

 private:
  Vector3 OnSegment(int segment, float u) const;
  void Measure();

  std::vector<Vector3> waypoints_;
  int subdivisions_;
  std::vector<float> lengths_;  // cumulative, per sample
};

}  // namespace engine
