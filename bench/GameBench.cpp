// The headless game on its sample data, frame by frame, with the joystick held and
// turning slowly so the player keeps walking (and meets the level's walls).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/RouteDriver.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "presentation/RegisterTypes.h"

namespace {

void BM_HeadlessGameWithTheStickHeld(benchmark::State& state) {
  auto dataDir = std::filesystem::temp_directory_path() / ("hotel-bench-game-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  {
    engine::LogCapture quiet;
    presentation::RegisterTypes();
    engine::WorldSettings settings;
    settings.assetsRoot = GAME_ASSETS_DIR;
    settings.dataDir = dataDir;
    engine::World world(settings);
    engine::DataFiles data(world);
    engine::Addressables::LoadSceneNow("Scenes/Boot", engine::LoadSceneMode::Single);
    app::StickFinger stick;
    for (int i = 0; i < 600 && !stick.Pressed(); ++i) {
      if (i >= 10) stick.TryPress(world);
      world.Step();
    }
    if (!stick.Pressed()) state.SkipWithError("the joystick never became reachable");
    float angle = 0;
    for (auto _ : state) {
      angle += 0.01f;
      stick.Hold({std::sin(angle), std::cos(angle)});
      world.Step();
    }
    state.SetItemsProcessed(state.iterations());  // frames per second of wall time
    world.Quit();
  }
  std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_HeadlessGameWithTheStickHeld)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
