/*
 * Binds each camera class to a fixed text name, built in one place so that the list gives only the
 * class and its short name.
 */
#include "units/cameras/RegisterCamerasTypes.h"

#include <string>

#include "engine/di/RegisterClass.h"
#include "units/cameras/CameraComponents.h"
#include "units/cameras/CamerasController.h"
#include "units/cameras/SetCameraTargetBehaviour.h"

namespace units {
namespace {

template <class T>
void Add(const char* name) {
  // Only the middle part varies: "CameraReceiver" becomes "Implementations.Units.CameraReceiver,
  // Units".
  engine::RegisterClass<T>(std::string("Implementations.Units.") + name + ", Units");
}

}  // namespace

void RegisterCamerasTypes() {
  Add<CamerasController>("CamerasController");
  Add<MainCameraProvider>("MainCameraProvider");
  Add<CameraSwitchZone>("CameraSwitchZone");
  Add<SetCameraTargetBehaviour>("SetCameraTargetBehaviour");
  Add<CameraReceiver>("CameraReceiver");
}

}  // namespace units
