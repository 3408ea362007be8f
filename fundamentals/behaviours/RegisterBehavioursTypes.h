#pragma once

namespace fundamentals {

// Registers the behaviours, handlers and utility components of this library (type
// names and injectors) and their inspector methods ("EnableObjects", "SavePose",
// "SetPose", "FixBones"). Called by RegisterTypes(); calling it again does nothing.
void RegisterBehavioursTypes();

}  // namespace fundamentals
