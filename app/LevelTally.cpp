/*
 * Adds up counts over successive level controllers: after 5 vehicles under one controller and 2
 * under the next, VehiclesSent gives 7.
 */
#include "app/LevelTally.h"

#include "engine/di/Container.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/levels/LevelController.h"

namespace app {

void LevelTally::Observe(engine::di::Container* container) {
  auto data = container ? container->TryResolve<fundamentals::DataManager>() : nullptr;
  gameplay::LevelController* current =
      data ? data->GetDataAs<gameplay::LevelController>(gameplay::LevelController::DataId) : nullptr;
  // With no controller both sides can be null; the second test still carries the last counts over,
  // and repeating it adds 0.
  if (current != _controller.Get() || !_controller) {
    _vehiclesBefore += _vehicles;
    _visitorsBefore += _visitors;
    _vehicles = _visitors = 0;
    _controller = engine::Ref<gameplay::LevelController>(current);
  }
  if (current) {
    _vehicles = current->VehiclesSent();
    _visitors = current->VisitorsServed();
  }
}

}  // namespace app
