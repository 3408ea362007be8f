#pragma once

namespace frame {
// Registers the classes of loading and of the level sequence (frame/loading,
// frame/levels), among them the loading screen's contract type:
//   "Implementations.Fundamentals.AddressableInstantiateContract[[
//    Implementations.Frame.ILoadingScreen, Frame]], Fundamentals" (one line).
// Safe to call twice.
void RegisterLoadingTypes();
}  // namespace frame
