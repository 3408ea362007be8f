#pragma once
// Counts that outlive a level: each level's controller goes with its scene, so the
// run looks at the current one after every frame and carries the counts of those
// that went.
#include "engine/core/Trackable.h"

namespace engine::di {
class Container;
}
namespace gameplay {
class LevelController;
}

namespace app {

class LevelTally {
 public:
  // After a frame: the controller published under "LevelController", if any.
  void Observe(engine::di::Container* container);

  int VehiclesSent() const { return _vehiclesBefore + _vehicles; }
  int VisitorsServed() const { return _visitorsBefore + _visitors; }

 private:
  engine::Ref<gameplay::LevelController> _controller;
  int _vehicles = 0, _visitors = 0;  // the current controller's, as last seen
  int _vehiclesBefore = 0, _visitorsBefore = 0;
};

}  // namespace app
