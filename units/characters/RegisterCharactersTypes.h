#pragma once

namespace units {
// Registers the characters and looks ("Implementations.Units.<class>, Units"). Called
// by units::RegisterTypes().
void RegisterCharactersTypes();
}  // namespace units
