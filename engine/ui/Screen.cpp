/*
 * Keeps the screen size as state of the current World, with reads falling back to shared constant
 * defaults when no state is found.
 */
#include "engine/ui/Screen.h"

#include <algorithm>

#include "engine/input/WorldLocal.h"
#include "engine/ui/ScreenChanges.h"

namespace engine {
namespace {

struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
};

const ScreenState& Current() {
  static const ScreenState defaults;
  const ScreenState* state = WorldLocal<ScreenState>::FindCurrent();
  return state ? *state : defaults;
}

}  // namespace

int Screen::Width() { return Current().width; }
int Screen::Height() { return Current().height; }

void Screen::SetSize(int width, int height) {
  World* world = World::TryCurrent();
  if (!world) return;
  ScreenState& state = WorldLocal<ScreenState>::Of(*world, FramePhase::AfterUpdate);
  state.width = std::max(1, width);
  state.height = std::max(1, height);
  // Noted even when the size stays the same, so each call made under a World makes remembered ray
  // casts stale.
  ui::ScreenChanges::Note();
}

}  // namespace engine
