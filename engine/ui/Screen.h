#pragma once
// The screen's size in pixels: a setting of the current World (default 1080 x 1920,
// a phone held upright), read by cameras and screen-space canvases. Screen points
// are in pixels from the bottom-left corner, y up. Without a World the default holds.
#include "engine/core/Math.h"

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int Width();
  static int Height();
  static Vector2 Size() { return {static_cast<float>(Width()), static_cast<float>(Height())}; }
  // Sizes below one pixel are taken as one.
  static void SetSize(int width, int height);
};

}  // namespace engine
