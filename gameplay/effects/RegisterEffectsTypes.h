#pragma once

namespace gameplay {
// Registers the particle effects and their effect contracts.
void RegisterEffectsTypes();
}  // namespace gameplay
