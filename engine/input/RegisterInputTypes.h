#pragma once

namespace engine {

// The input library registers no serializable classes today (devices and actions are
// made in code or from action-asset JSON); kept so that a later one has its place.
// Safe to call more than once.
void RegisterInputTypes();

}  // namespace engine
