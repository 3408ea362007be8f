#pragma once

namespace engine {

// Registers "Engine.VirtualCamera, Engine" and "Engine.CameraBlender, Engine". Safe to
// call more than once.
void RegisterCameraTypes();

}  // namespace engine
