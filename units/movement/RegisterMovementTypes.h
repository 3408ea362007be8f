#pragma once

namespace units {
// Registers the units, steering, destination handlers and movement strategies
// ("Implementations.Units.<class>, Units"). Called by units::RegisterTypes().
void RegisterMovementTypes();
}  // namespace units
