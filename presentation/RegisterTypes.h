#pragma once

namespace presentation {
// Registers the presentation layer's serializable and injectable classes, after the
// layers below. Safe to call twice.
void RegisterTypes();
}  // namespace presentation
