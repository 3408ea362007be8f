#pragma once
// The headless game run: options in, exit code and end state out.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Route.h"
#include "engine/core/Math.h"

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
  // Steps played from frame 10 on (RouteDriver.h); empty for none.
  std::vector<RouteStep> route;
  // Routes by the name of a level's active scene: each level, once loaded, plays its
  // own from the start (--route-dir); empty for none.
  std::map<std::string, std::vector<RouteStep>> levelRoutes;
};

// Exit codes of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitCannotStart = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDataRefused = 3;

struct RunResult {
  int exitCode = kExitOk;
  std::optional<engine::Vector3> playerEnd;
  std::vector<std::string> summary;  // the lines logged after "Player ended at"
  std::size_t routeStepsDone = 0;
  std::size_t routePointsReached = 0;
  // The level routes started, in order, by scene name.
  std::vector<std::string> levelRoutesStarted;
};

// Builds the world, loads the first scene and runs the frames; then raises the quit
// notice. Exit code: 0; 1 when the game could not start; 3 when a data file was
// refused during the run.
RunResult RunGame(const GameOptions& options);

}  // namespace app
