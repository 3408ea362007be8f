#pragma once

namespace fundamentals {

// Registers the event bus and shared registry classes (installers, providers) and
// the engine's camera with the type registry and the injectors. Called by
// RegisterTypes(); calling it again does nothing.
void RegisterServicesTypes();

}  // namespace fundamentals
