#include "app/Game.h"

#include <exception>
#include <system_error>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/async/Task.h"
#include "engine/di/LifetimeScope.h"
#include "frame/levels/LevelsManager.h"
#include "presentation/RegisterTypes.h"

namespace app {

int RunGame(const GameOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    engine::Log::Error("Cannot create the data folder {}: {}", options.dataDir.string(), ec.message());
    return 1;
  }
  presentation::RegisterTypes();

  engine::WorldSettings settings;
  settings.assetsRoot = options.assets;
  settings.dataDir = options.dataDir;
  settings.seed = options.seed;
  engine::World world(settings);
  engine::DataFiles data(world);

  try {
    engine::Addressables::LoadSceneNow(options.firstScene, engine::LoadSceneMode::Single);
  } catch (const std::exception& e) {
    engine::Log::Error("Cannot start: {}", e.what());
    return 1;
  }
  int frames = options.seconds ? static_cast<int>(*options.seconds / settings.frameTime + 0.5) : options.frames;
  bool nextLevelAsked = false;
  for (int i = 0; i < frames; ++i) {
    world.Step();
    if (options.nextLevel && !nextLevelAsked) {
      auto* scope = engine::di::LifetimeScope::Root();
      if (scope && scope->IsBuilt()) {
        nextLevelAsked = true;
        if (auto levels = scope->Container()->TryResolve<frame::LevelsManager>())
          levels->LoadNextLevel().Forget();
        else
          engine::Log::Warning("--next-level: the game has no levels manager");
      }
    }
  }
  world.Quit();
  engine::Log::Info("Ran {} frames ({:.2f} s of game time).", engine::Time::FrameCount(), engine::Time::TimeAsDouble());
  return 0;
}

}  // namespace app
