#pragma once

namespace frame {
// Registers the game frame's serializable and injectable classes. Safe to call twice.
void RegisterTypes();
}  // namespace frame
