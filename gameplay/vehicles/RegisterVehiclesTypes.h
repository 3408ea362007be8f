#pragma once

namespace gameplay {
void RegisterVehiclesTypes();
}  // namespace gameplay
