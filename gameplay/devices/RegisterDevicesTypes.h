#pragma once

namespace gameplay {
// Registers the devices, their markers and handlers, and the ridden machines.
void RegisterDevicesTypes();
}  // namespace gameplay
