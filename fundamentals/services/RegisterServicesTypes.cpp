/*
 * Ties the camera, the two installers and the two providers to fixed type names. The strings are
 * independent of the C++ identifiers: renaming a class leaves its registered name as it was, while
 * editing a string changes the name it is registered under.
 */
#include "fundamentals/services/RegisterServicesTypes.h"

#include "engine/di/RegisterClass.h"
#include "engine/scene/Camera.h"
#include "fundamentals/services/CameraProvider.h"
#include "fundamentals/services/DataManagerInstaller.h"
#include "fundamentals/services/EventsManagerInstaller.h"
#include "fundamentals/services/TransformProvider.h"

namespace fundamentals {

void RegisterServicesTypes() {
  engine::RegisterClass<engine::Camera>("Engine.Camera, Engine");
  engine::RegisterClass<EventsManagerInstaller>("Implementations.Fundamentals.EventsManagerInstaller, Fundamentals");
  engine::RegisterClass<DataManagerInstaller>("Implementations.Fundamentals.DataManagerInstaller, Fundamentals");
  engine::RegisterClass<CameraProvider>("Implementations.Fundamentals.CameraProvider, Fundamentals");
  engine::RegisterClass<TransformProvider>("Implementations.Fundamentals.TransformProvider, Fundamentals");
}

}  // namespace fundamentals
