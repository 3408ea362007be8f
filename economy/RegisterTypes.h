#pragma once

namespace economy {
// Registers the item economy's serializable and injectable classes, after the game
// frame's (frame::RegisterTypes). Safe to call twice.
void RegisterTypes();
}  // namespace economy
