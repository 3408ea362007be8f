#pragma once

namespace units {
// Registers the camera director and its components. Called by units::RegisterTypes().
void RegisterCamerasTypes();
}  // namespace units
