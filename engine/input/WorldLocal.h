#pragma once
// State that belongs to one World and goes with it: made on first use, owned by a
// frame hook of that World (so destroying the World frees it), looked up by World.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/runtime/World.h"

namespace engine {

template <class T>
class WorldLocal {
 public:
  // The state of `world`, made on first use together with a hook in `phase` that
  // calls `onFrame` (when given) every frame.
  static T& Of(World& world, FramePhase phase, void (T::*onFrame)() = nullptr) {
    if (T* found = Find(world)) return *found;
    auto made = std::make_shared<T>();
    Registry().emplace_back(&world, made);
    world.AddHook(phase, [made, onFrame] {
      if (onFrame) ((*made).*onFrame)();
    });
    return *made;
  }
  // The state of `world`, or null when nothing made it yet.
  static T* Find(World& world) {
    auto& registry = Registry();
    std::erase_if(registry, [](const auto& e) { return e.second.expired(); });
    for (auto& [w, state] : registry)
      if (w == &world) return state.lock().get();
    return nullptr;
  }
  static T* FindCurrent() {
    World* world = World::TryCurrent();
    return world ? Find(*world) : nullptr;
  }

 private:
  static std::vector<std::pair<World*, std::weak_ptr<T>>>& Registry() {
    static std::vector<std::pair<World*, std::weak_ptr<T>>> registry;
    return registry;
  }
};

}  // namespace engine
