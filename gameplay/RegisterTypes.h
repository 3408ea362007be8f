#pragma once

namespace gameplay {
// Registers the hotel world's serializable and injectable classes, after the units
// subsystem's (units::RegisterTypes). Safe to call twice.
void RegisterTypes();
}  // namespace gameplay
