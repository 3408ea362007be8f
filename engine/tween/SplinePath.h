#pragma once
// A road or track in a scene: a Catmull-Rom path (TweenPath's curve) through waypoints
// given in the component's transform space, so moving, turning or scaling the object
// moves the path with it.
//
// Promises: Length() is the world length of the curve, PositionAtDistance(d) the world
// point d units along it, d clamped to [0, Length()]. Both follow the transform as it
// is at the call (the world curve is measured again after the placement changed). No
// waypoints: length 0 at the object's origin; one: length 0 at that point.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/TweenPath.h"

namespace engine {

class SplinePath : public Component {
 public:
  float Length() const;
  Vector3 PositionAtDistance(float distance) const;

  const std::vector<Vector3>& Waypoints() const { return _waypoints; }
  void SetWaypoints(std::vector<Vector3> waypoints);

  void Serialize(Archive& archive) override;

  std::vector<Vector3> _waypoints;
  int _subdivisions = 10;

 private:
  const TweenPath& World() const;

  struct Placement {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    bool operator==(const Placement&) const = default;
  };
  mutable TweenPath _world;
  mutable Placement _measuredAt;
  mutable bool _measured = false;
};

}  // namespace engine
