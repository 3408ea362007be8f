/*
 * Rebuilds the navigation mesh some time after a surface change. BakeSurface builds nothing
 * itself: it fires the event that HandleSurfaceChanged listens to, which starts the delayed
 * Rebuild.
 */
#include "gameplay/levels/NavMeshController.h"

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/services/Events.h"

namespace gameplay {

void NavMeshController::Construct(std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  // Leaves the previous manager first, so a repeated Construct keeps a single subscription.
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::SurfaceChangedEvent, &NavMeshController::HandleSurfaceChanged>(this);
  _eventsManager = std::move(eventsManager);
  if (_eventsManager)
    _eventsManager->Subscribe<fundamentals::SurfaceChangedEvent, &NavMeshController::HandleSurfaceChanged>(this);
}

void NavMeshController::BakeSurface() {
  if (_eventsManager) _eventsManager->Fire<fundamentals::SurfaceChangedEvent>();
}

void NavMeshController::HandleSurfaceChanged() {
  // Merges bursts: with a delay of 0.5 seconds, changes at 0, 0.2 and 0.4 lead to one build at
  // 0.5.
  if (_buildingArea) return;
  _buildingArea = true;
  _routines.Start(Rebuild());
}

engine::Task<void> NavMeshController::Rebuild() {
  co_await engine::Seconds(_buildingDelay);
  if (engine::NavMeshSurface* surface = _surface.Get()) surface->BuildNavMesh();
  // Cleared even when the surface is gone; otherwise later changes would be ignored for good.
  _buildingArea = false;
}

void NavMeshController::OnDestroy() {
  _routines.StopAll();
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::SurfaceChangedEvent, &NavMeshController::HandleSurfaceChanged>(this);
}

void NavMeshController::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_surface", _surface);
  archive.Field("_buildingDelay", _buildingDelay);
}

}  // namespace gameplay
