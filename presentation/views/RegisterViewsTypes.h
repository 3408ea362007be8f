#pragma once

namespace presentation {
// The item views and counters, and their contracts.
void RegisterViewsTypes();
}  // namespace presentation
