#pragma once

namespace fundamentals {

// Registers the serializable classes of this library with engine::TypeRegistry.
// Call at start, before any serialization; calling it again does nothing.
void RegisterTypes();

}  // namespace fundamentals
