#pragma once
// A count of the changes that can change what a screen point hits: screen elements
// (canvases, rectangles, graphics, groups, masks) enabled, disabled or edited, the
// screen size, and the hierarchy (HierarchyVersion). Screen ray casts are
// remembered until it moves (see EventSystem.h).
#include <cstdint>

#include "engine/scene/HierarchyVersion.h"

namespace engine::ui {

class ScreenChanges {
 public:
  static std::uint64_t Version() { return Count() + HierarchyVersion(); }
  static void Note() { ++Count(); }

 private:
  static std::uint64_t& Count() {
    static std::uint64_t count = 0;
    return count;
  }
};

}  // namespace engine::ui
