#pragma once

namespace units {
// Registers the units subsystem's serializable and injectable classes and the
// "Pointer" input composite, after the item economy's (economy::RegisterTypes).
// Safe to call twice.
void RegisterTypes();
}  // namespace units
