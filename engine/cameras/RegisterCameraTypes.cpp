/*
 * Binds the virtual camera and blender classes to the string type names under which they are
 * registered.
 */
#include "engine/cameras/RegisterCameraTypes.h"

#include "engine/cameras/CameraBlender.h"
#include "engine/cameras/VirtualCamera.h"
#include "engine/di/RegisterClass.h"

namespace engine {

void RegisterCameraTypes() {
  RegisterClass<VirtualCamera>("Engine.VirtualCamera, Engine");
  RegisterClass<CameraBlender>("Engine.CameraBlender, Engine");
}

}  // namespace engine
