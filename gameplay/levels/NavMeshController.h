#pragma once
// Rebuilds the level's navigation mesh after the walkable surface has changed: the
// first SurfaceChangedEvent starts a wait of `_buildingDelay` seconds (scaled time),
// later ones during the wait fold into the one rebuild at its end.
#include <memory>

#include "engine/async/Routines.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scene/Component.h"
#include "fundamentals/services/EventsManager.h"

namespace gameplay {

class NavMeshController : public engine::Component {
 public:
  // Listens to SurfaceChangedEvent until the component is destroyed.
  void Construct(std::shared_ptr<fundamentals::EventsManager> eventsManager);
  // Goes through the same delay: it only fires SurfaceChangedEvent.
  void BakeSurface();

  const engine::Ref<engine::NavMeshSurface>& Surface() const { return _surface; }
  bool IsBuildingArea() const { return _buildingArea; }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::NavMeshSurface> _surface;
  float _buildingDelay = 0.5f;

 protected:
  void OnDestroy() override;

 private:
  void HandleSurfaceChanged();
  engine::Task<void> Rebuild();

  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  bool _buildingArea = false;
  engine::RoutineSet _routines;
};

}  // namespace gameplay
