/*
 * Turns waypoints into a curve that can be walked at an even speed. Setting waypoints rebuilds a
 * table of cumulative chord lengths, and evaluation searches that table to turn a share of length
 * back into a segment and its cubic parameter. Table and waypoints must change together, since
 * positions found in one index the other.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace engine {

TweenPath::TweenPath(std::vector<Vector3> waypoints, int subdivisions) : subdivisions_(std::max(1, subdivisions)) {
  SetWaypoints(std::move(waypoints));
}

void TweenPath::SetWaypoints(std::vector<Vector3> waypoints) {
  waypoints_ = std::move(waypoints);
  Measure();
}

Vector3 TweenPath::OnSegment(int segment, float u) const {
  int n = static_cast<int>(waypoints_.size());
  const Vector3& p1 = waypoints_[segment];
  const Vector3& p2 = waypoints_[segment + 1];
  // At an end the missing neighbour is mirrored: p1 = 0 and p2 = 4 give p0 = -4.
  Vector3 p0 = segment > 0 ? waypoints_[segment - 1] : p1 * 2.0f - p2;
  Vector3 p3 = segment + 2 < n ? waypoints_[segment + 2] : p2 * 2.0f - p1;
  float u2 = u * u, u3 = u2 * u;
  return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

void TweenPath::Measure() {
  lengths_.clear();
  int segments = static_cast<int>(waypoints_.size()) - 1;
  // The table stays empty here; Evaluate returns before reading it.
  if (segments < 1) return;
  lengths_.reserve(static_cast<std::size_t>(segments * subdivisions_ + 1));
  lengths_.push_back(0);
  Vector3 previous = waypoints_.front();
  for (int s = 0; s < segments; ++s)
    for (int j = 1; j <= subdivisions_; ++j) {
      Vector3 p = OnSegment(s, static_cast<float>(j) / subdivisions_);
      lengths_.push_back(lengths_.back() + glm::length(p - previous));
      previous = p;
    }
}

Vector3 TweenPath::Evaluate(float share) const {
  if (waypoints_.empty()) return Vector3(0.0f);
  if (waypoints_.size() == 1 || share <= 0) return waypoints_.front();
  if (share >= 1) return waypoints_.back();
  float total = lengths_.back();
  if (total <= 0) return waypoints_.front();
  float distance = share * total;
  // Finds the sample step holding the distance. With lengths starting 0, 2, 6 and distance 3, k is
  // 1 and local 0.25; at 10 subdivisions sample is 0.125, so segment 0 at u = 0.125.
  auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
  std::size_t k = static_cast<std::size_t>(it - lengths_.begin()) - 1;
  if (k + 1 >= lengths_.size()) return waypoints_.back();
  float step = lengths_[k + 1] - lengths_[k];
  float local = step > 0 ? (distance - lengths_[k]) / step : 0.0f;
  float sample = (static_cast<float>(k) + local) / subdivisions_;
  int segment = std::min(static_cast<int>(sample), static_cast<int>(waypoints_.size()) - 2);
  return OnSegment(segment, sample - segment);
}

}  // namespace engine
