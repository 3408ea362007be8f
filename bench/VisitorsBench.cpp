// Frames of the sample's first level, its hotel built, with many cars on the road and
// their visitors walking to the hotel and queueing in front of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AssetsManager.h"
#include "frame/loading/LoadingManager.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/levels/LevelController.h"
#include "gameplay/vehicles/Vehicle.h"
#include "presentation/RegisterTypes.h"

namespace {

namespace fs = std::filesystem;
using engine::Ref;

// Measures how long level frames take once cars have been placed on the road to a hotel. RoadLevel
// does the untimed preparation: it boots a world on a private data folder, waits for the level
// controller, discovers the floors of the first hotel and spawns the cars. The benchmark checks
// the number of cars made, times a fixed run of frames, and tears the level down with the clock
// stopped. Game objects are reached through the root scope's container, which is available only
// after the world has been stepped far enough to build it.
struct RoadLevel {
  explicit RoadLevel(int vehicles)
      : folder(fs::temp_directory_path() / ("hotel-bench-road-" + std::to_string(::getpid()))),
        world(Settings(folder)),
        files(world) {
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    engine::Addressables::LoadSceneNow("Scenes/Boot", engine::LoadSceneMode::Single);
    // Asked again on each use, because the root scope may not exist or may not be built during the
    // first steps.
    auto container = [] {
      auto* scope = engine::di::LifetimeScope::Root();
      return scope && scope->IsBuilt() ? scope->Container() : nullptr;
    };
    gameplay::LevelController* controller = nullptr;
    // Waits at most 600 steps, so a level that does not come up ends the setup instead of hanging
    // it.
    for (int i = 0; i < 600 && !controller; ++i) {
      world.Step();
      if (auto scope = container())
        if (auto data = scope->TryResolve<fundamentals::DataManager>())
          controller = data->GetDataAs<gameplay::LevelController>(gameplay::LevelController::DataId);
    }
    // Leaving early keeps made at 0, which the benchmark sees as a mismatch and reports as an
    // error.
    if (!controller || controller->_hotels.empty() || controller->_vehicleContracts.empty()) return;
    auto loading = container()->Resolve<frame::LoadingManager>();
    for (int i = 0; i < 600 && loading->IsLoading(); ++i) world.Step();
    gameplay::Hotel* hotel = controller->_hotels.front().Get();
    for (const auto& floor : hotel->Floors()) floor->Discover();
    world.StepFrames(60);

    auto assets = container()->Resolve<frame::AssetsManager>();
    // All requests are issued before any stepping, so the cars load during the same 60 frames. A
    // request that is unfinished or empty afterwards is not counted in made.
    std::vector<engine::Task<Ref<gameplay::Vehicle>>> cars;
    for (int i = 0; i < vehicles; ++i)
      cars.push_back(assets->GetAsset<gameplay::Vehicle>(frame::ContractRef(controller->_vehicleContracts.front())));
    for (int i = 0; i < 60; ++i) world.Step();
    const float stop = hotel->GetAttribute<fundamentals::ParametersTag, gameplay::DestinationDistanceAttribute>()->Value();
    for (int i = 0; i < vehicles; ++i) {
      if (!cars[static_cast<std::size_t>(i)].IsDone()) continue;
      gameplay::Vehicle* car = cars[static_cast<std::size_t>(i)].Result().Get();
      if (!car) continue;
      // Car i starts at stop * i / vehicles: with 10 cars the first is at 0 and the last at nine
      // tenths of the way, so none begins at the stop itself.
      car->Initiailize(*hotel);
      // Spread along the road before the stop.
      car->GetAttribute<fundamentals::VariablesTag, gameplay::TraveledDistanceAttribute>()->SetValue(
          stop * static_cast<float>(i) / static_cast<float>(vehicles));
      ++made;
    }
    world.StepFrames(30);  // the seats are filled
  }
  // The world quits before its data folder is deleted. The error code overload keeps a failed
  // deletion from throwing out of the destructor.
  ~RoadLevel() {
    world.Quit();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static engine::WorldSettings Settings(const fs::path& folder) {
    // The path depends only on the process id, so each level built in one run reuses it and has to
    // start from an empty folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine::WorldSettings settings;
    settings.assetsRoot = GAME_ASSETS_DIR;
    settings.dataDir = folder;
    return settings;
  }

  // Members are built in this order: Settings(folder) needs the path, and files needs the world.
  fs::path folder;
  engine::World world;
  engine::DataFiles files;
  int made = 0;
};

void BM_LevelFrameWithCarsAndVisitors(benchmark::State& state) {
  presentation::RegisterTypes();
  const int vehicles = static_cast<int>(state.range(0));
  constexpr int kFrames = 120;
  for (auto _ : state) {
    state.PauseTiming();
    {
      // The inner block ends the level's life while timing is paused, so neither setup nor
      // teardown is measured.
      RoadLevel level(vehicles);
      if (level.made != vehicles) {
        state.SkipWithError("the cars were not all made");
        break;
      }
      state.ResumeTiming();
      for (int i = 0; i < kFrames; ++i) level.world.Step();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  // One item is one frame, so the reported item rate reads as frames per second.
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_LevelFrameWithCarsAndVisitors)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
