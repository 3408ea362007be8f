/*
 * Plays the game with no one at the screen: it prepares the data folder, the world and the first
 * scene, then repeats one fixed cycle for a set number of frames. In each cycle touches are queued
 * first, World::Step plays the frame, and the tallies and the level watch look at the outcome
 * afterwards. When a level becomes ready, its own route driver can take the place of the current
 * one. The end state is collected before World::Quit, memory and refused data files after it.
 */
#include "app/Game.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>

#include "app/LevelTally.h"
#include "app/LevelWatch.h"
#include "app/MoneyTally.h"
#include "app/TutorialTally.h"
#include "app/ResidentMemory.h"
#include "app/RouteDriver.h"
#include "app/Summary.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/async/Task.h"
#include "engine/di/LifetimeScope.h"
#include "engine/scene/GameObject.h"
#include "frame/levels/LevelsManager.h"
#include "presentation/RegisterTypes.h"

namespace app {

namespace {

// The first frame on which the run touches the screen.
constexpr int kFirstTouchFrame = 10;

// Null until the root scope exists and is built, so the loop asks anew in each frame and the
// tallies accept null.
engine::di::Container* GameContainer() {
  auto* scope = engine::di::LifetimeScope::Root();
  return scope && scope->IsBuilt() ? scope->Container().get() : nullptr;
}

}  // namespace

RunResult RunGame(const GameOptions& options) {
  RunResult result;
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    engine::Log::Error("Cannot create the data folder {}: {}", options.dataDir.string(), ec.message());
    result.exitCode = kExitCannotStart;
    return result;
  }
  presentation::RegisterTypes();

  engine::WorldSettings settings;
  settings.assetsRoot = options.assets;
  settings.dataDir = options.dataDir;
  settings.seed = options.seed;
  engine::World world(settings);
  engine::DataFiles data(world);

  // Only this load turns an exception into exit code 1. One thrown by a later frame is not caught
  // here and leaves RunGame.
  try {
    engine::Addressables::LoadSceneNow(options.firstScene, engine::LoadSceneMode::Single);
  } catch (const std::exception& e) {
    engine::Log::Error("Cannot start: {}", e.what());
    result.exitCode = kExitCannotStart;
    return result;
  }
  // Adding 0.5 before the cast rounds to the nearest frame: at a frame time of 0.25, 1.1 s gives
  // 4.4 + 0.5 = 4.9, so 4 frames. Seconds win over a frame count.
  int frames = options.seconds ? static_cast<int>(*options.seconds / settings.frameTime + 0.5) : options.frames;
  bool nextLevelAsked = false;
  StickFinger stick;
  std::unique_ptr<RouteDriver> route;
  LevelTally tally;
  if (!options.route.empty()) route = std::make_unique<RouteDriver>(options.route, settings.frameTime);
  int routeFrom = kFirstTouchFrame;
  LevelWatch levelWatch;
  // Declared after the world and so destroyed before it: its destructor unsubscribes while the
  // world object still exists.
  MoneyTally money;
  TutorialTally tutorialTally;
  // After the first level: once the next level has loaded, else once the first
  // level's route has ended.
  std::optional<std::int64_t> memoryAfterFirstLevel;
  std::optional<std::int64_t> memoryAfterFirstRoute;
  for (int i = 0; i < frames; ++i) {
    if (i >= routeFrom) {
      if (route) {
        route->BeforeStep(world);
      } else if (options.stick) {
        // Pressed once the joystick is there and uncovered (its scene loads later
        // behind the loading screen), then dragged on every later frame so the drag
        // outlives the event system's drag threshold.
        if (!stick.Pressed())
          stick.TryPress(world);
        else
          stick.Hold(engine::Vector2(options.stick->first, options.stick->second));
      }
    }
    world.Step();
    money.Attach(GameContainer());
    tutorialTally.Attach(GameContainer());
    tally.Observe(GameContainer());
    // Read before Poll, which can raise the ready count and lead to the finished driver being
    // dropped in this same frame.
    if (route && route->Done() && levelWatch.ReadyCount() == 1 && !memoryAfterFirstRoute)
      memoryAfterFirstRoute = ResidentKiB();
    if (std::optional<ReadyLevel> ready = levelWatch.Poll(GameContainer())) {
      if (levelWatch.ReadyCount() == 2) memoryAfterFirstLevel = ResidentKiB();
      if (!options.levelRoutes.empty()) {
        // The old driver's fingers must be raised before it goes: a new driver starts with an
        // unpressed stick and uses the same touch ids.
        if (route) route->Lift();
        route.reset();
        auto found = options.levelRoutes.find(ready->scene);
        if (found != options.levelRoutes.end()) {
          // For a level ready in frame 40 the route starts in frame 42, since frame 41 takes the
          // lift; for one ready in frame 3 it waits for frame 10.
          route = std::make_unique<RouteDriver>(found->second, settings.frameTime);
          // After the lift, which the next frame applies.
          routeFrom = std::max(i + 2, kFirstTouchFrame);
          result.levelRoutesStarted.push_back(ready->scene);
          engine::Log::Info("Level {} loaded: playing the route {}", ready->number, ready->scene);
        } else {
          engine::Log::Info("Level {} loaded: no route for {}", ready->number, ready->scene);
        }
      }
    }
    if (options.nextLevel && !nextLevelAsked) {
      if (engine::di::Container* container = GameContainer()) {
        // Set before the lookup, so the request or the warning comes at most once in a run.
        nextLevelAsked = true;
        if (auto levels = container->TryResolve<frame::LevelsManager>())
          levels->LoadNextLevel().Forget();
        else
          engine::Log::Warning("--next-level: the game has no levels manager");
      }
    }
  }
  if (engine::GameObject* player = FindPlayer(world)) {
    engine::Vector3 at = player->GetTransform().Position();
    result.playerEnd = at;
    engine::Log::Info("Player ended at ({:.2f}, {:.2f}, {:.2f})", at.x, at.y, at.z);
  }
  result.summary = SummaryLines({world, GameContainer(), route.get(),
                                 options.levelRoutes.empty() ? nullptr : &result.levelRoutesStarted, &money,
                                 &tally, &tutorialTally});
  for (const std::string& line : result.summary) engine::Log::Info("{}", line);
  // These are the counts of the last driver only. Those of drivers replaced at a level change went
  // with them, and both stay 0 when the last level had no route.
  if (route) {
    result.routeStepsDone = route->StepsDone();
    result.routePointsReached = route->PointsReached().size();
  }
  world.Quit();
  engine::Log::Info("Ran {} frames ({:.2f} s of game time).", engine::Time::FrameCount(), engine::Time::TimeAsDouble());
  if (!memoryAfterFirstLevel) memoryAfterFirstLevel = memoryAfterFirstRoute;
  if (std::optional<std::int64_t> memory = ResidentKiB()) {
    if (memoryAfterFirstLevel)
      engine::Log::Info("Resident memory: {} KiB after the first level, {} KiB at the end", *memoryAfterFirstLevel, *memory);
    else
      engine::Log::Info("Resident memory: {} KiB at the end", *memory);
  }
  // A refused file does not stop the run; it only changes the exit code at the end.
  if (std::size_t refused = data.Refusals().size()) {
    engine::Log::Error("{} data file read{} refused in this run; the first: {}", refused, refused == 1 ? " was" : "s were",
                       data.Refusals().front());
    result.exitCode = kExitDataRefused;
  }
  return result;
}

}  // namespace app
