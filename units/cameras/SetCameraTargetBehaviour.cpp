/*
 * Runs a look-at through a director taken from shared data. Construct has to supply the data
 * manager first, since Perform returns at once without it. Interrupt does no lookup of its own and
 * relies on the reference Perform stored.
 */
#include "units/cameras/SetCameraTargetBehaviour.h"

#include "engine/serialization/Archive.h"

namespace units {

void SetCameraTargetBehaviour::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
}

void SetCameraTargetBehaviour::Perform(fundamentals::IImplementor&) {
  if (!_dataManager) return;
  _camerasController = _dataManager->GetDataRef<CamerasController>(CamerasController::CamerasControllerId);
  // Only a positive time is passed on: 2.5 stays 2.5, while 0 and -1 both become 3600.
  if (CamerasController* director = _camerasController.Get())
    director->SetLookAt(_target, _lookTime > 0 ? _lookTime : EndlessLookTime);
}

void SetCameraTargetBehaviour::Interrupt(fundamentals::IImplementor&) {
  if (CamerasController* director = _camerasController.Get()) director->InterruptLooking();
}

void SetCameraTargetBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_target", _target);
  archive.Field("_lookTime", _lookTime);
}

}  // namespace units
