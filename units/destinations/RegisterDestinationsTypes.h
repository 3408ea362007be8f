#pragma once

namespace units {
// Registers the destination, pointer and pointer-behaviour classes, and the contracts
// of DestinationPointer. Called by units::RegisterTypes().
void RegisterDestinationsTypes();
}  // namespace units
