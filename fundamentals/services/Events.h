#pragma once
// The level-wide events of the events bus. They carry nothing beyond their type.

namespace fundamentals {

// The current level is being left: per-level objects drop their state.
struct LevelUnloadingEvent {};

// The walkable surface changed: the navigation mesh is rebuilt.
struct SurfaceChangedEvent {};

}  // namespace fundamentals
