#pragma once
// The headless game run: options in, exit code out.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace app {

struct GameOptions {
  std::filesystem::path assets;
  std::filesystem::path dataDir;
  std::uint32_t seed = 12345;
  int frames = 600;
  std::optional<double> seconds;
  std::string firstScene = "Scenes/Boot";
  // Raise the level and load the next one as soon as the first load has ended.
  bool nextLevel = false;
  // A stick direction (-1..1 each) held from frame 10 to the end, by touching the
  // joystick area.
  std::optional<std::pair<float, float>> stick;
};

// Builds the world, loads the first scene and runs the frames; then raises the quit
// notice. Returns 0, or 1 when the game could not start.
int RunGame(const GameOptions& options);

}  // namespace app
