// The sample game on its data files: the first scene leads to the start scene,
// whose game scope builds every manager of the installer lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/DataFiles.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "presentation/RegisterTypes.h"

using namespace engine;

namespace {

// One run of the sample game over `dataDir`; returns what it logged.
std::vector<LogLine> RunSampleGame(const std::filesystem::path& dataDir, int frames) {
  // The classes are registered before the world exists, because the scenes and data loaded below
  // name their components by registered class.
  presentation::RegisterTypes();
  WorldSettings settings;
  settings.assetsRoot = GAME_ASSETS_DIR;
  settings.dataDir = dataDir;
  World world(settings);
  // The data files work on the world, and the log capture comes after both. Locals are destroyed
  // in reverse order, so the world goes last.
  DataFiles data(world);
  LogCapture log;
  Addressables::LoadSceneNow("Scenes/Boot", LoadSceneMode::Single);
  world.StepFrames(frames);
  // An exact count: a game scope that was built a second time, for instance by a later scene,
  // would log this line twice and fail here.
  EXPECT_EQ(log.Count("Game Manager Installed"), 1u);
  auto* scope = di::LifetimeScope::Root();
  EXPECT_TRUE(scope && scope->IsBuilt());
  // EXPECT_TRUE does not leave the function, so a missing scope has to be ruled out again before
  // it is used.
  if (scope) {
    // The scope has to live in the persistent scene, since the checks below show that the scenes
    // the game started from are gone by now.
    EXPECT_EQ(scope->GetGameObject().GetScene(), &world.PersistentScene());
  }
  // The levels manager replaced the start scene by the base scene and the first level.
  EXPECT_EQ(world.FindScene("Boot"), nullptr);
  EXPECT_EQ(world.FindScene("Start"), nullptr);
  EXPECT_NE(world.FindScene("Base"), nullptr);
  EXPECT_NE(world.FindScene("Level1"), nullptr);
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  return log.Lines();
}

// Each run makes and destroys its own World, so the files in the directory are what carries state
// from the first run to the second.
TEST(SampleGameTest, TheGameStartsOnItsDataAndASecondRunReadsWhatTheFirstWrote) {
  // The process id keeps test processes that run at the same time out of each other's saves.
  auto dataDir = std::filesystem::temp_directory_path() / ("hotel-sample-" + std::to_string(::getpid()));
  // Process ids are reused, and a save left under the same name would spoil the check that the
  // first run finds nothing stored.
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  auto countReadFailures = [](const std::vector<LogLine>& lines) {
    return std::count_if(lines.begin(), lines.end(),
                         [](const LogLine& l) { return l.text.find("Failed to read from") != std::string::npos; });
  };
  auto first = RunSampleGame(dataDir, 30);
  EXPECT_GT(countReadFailures(first), 0);  // nothing stored yet
  // Checked after the first world is gone, so it does not matter whether a save was written during
  // the frames or at shutdown.
  EXPECT_TRUE(std::filesystem::exists(dataDir / "LevelsSavesAlias.save"));
  EXPECT_TRUE(std::filesystem::exists(dataDir / "InventorySavesAlias.save"));
  auto second = RunSampleGame(dataDir, 30);
  EXPECT_EQ(countReadFailures(second), 0);
  std::filesystem::remove_all(dataDir);
}

// The player after a run of `frames`, with the stick held at `stick` (when set) by a
// finger that presses the joystick area as soon as nothing covers it.
Vector3 PlayerAfterRun(const std::filesystem::path& dataDir, int frames, std::optional<Vector2> stick) {
  presentation::RegisterTypes();
  WorldSettings settings;
  settings.assetsRoot = GAME_ASSETS_DIR;
  settings.dataDir = dataDir;
  World world(settings);
  DataFiles data(world);
  Addressables::LoadSceneNow("Scenes/Boot", LoadSceneMode::Single);
  // Empty until the finger is down. It marks which stage the touch is in and also keeps the point
  // that later moves are measured from.
  std::optional<Vector2> press;
  for (int i = 0; i < frames; ++i) {
    if (stick && press) {
      // The offset is taken from the press point, not from the last position, so the finger is
      // held still: a stick of (0, 1) keeps it 100 units above the press in each remaining frame.
      input::InputSystem::QueueTouch(1, input::TouchPhase::Moved, *press + *stick * 100.0f);
    } else if (stick) {
      GameObject* joystick = world.FindObject("Joystick");
      // The joystick may not exist in the first frames, while scenes are still loading; the loop
      // then just steps and looks again.
      auto* rect = joystick ? joystick->GetComponent<ui::RectTransform>() : nullptr;
      if (rect) {
        Vector2 centre = rect->GetScreenRect().Center();
        auto hits = ui::EventSystem::RaycastScreen(centre);
        // Being somewhere among the hits is not enough: the joystick must come first, or the press
        // would go to whatever lies over it.
        if (!hits.empty() && hits.front().gameObject.Get() == joystick) {
          press = centre;
          input::InputSystem::QueueTouch(1, input::TouchPhase::Began, centre);
        }
      }
    }
    world.Step();
  }
  EXPECT_TRUE(!stick || press) << "the joystick never became reachable";
  GameObject* player = world.FindObject("Player");
  EXPECT_NE(player, nullptr);
  // A missing player has already failed the test above. The origin is just a value to return, and
  // it would pass the standing check by itself.
  return player ? player->GetTransform().Position() : Vector3(0.0f);
}

TEST(SampleGameTest, TheStickPushedUpWalksThePlayerAwayFromTheCameraAndWithoutItThePlayerStands) {
  auto dataDir = std::filesystem::temp_directory_path() / ("hotel-player-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  // The run without a stick comes first and gives the baseline: 300 steps leave the player at x =
  // 0 and z = 0, so the distance in the second run comes from the stick.
  Vector3 still = PlayerAfterRun(dataDir, 300, std::nullopt);
  EXPECT_NEAR(still.x, 0.0f, 1e-3f);
  EXPECT_NEAR(still.z, 0.0f, 1e-3f);
  Vector3 walked = PlayerAfterRun(dataDir, 300, Vector2(0, 1));
  EXPECT_GT(walked.z, 5.0f) << "the camera looks along +z";
  EXPECT_NEAR(walked.x, 0.0f, 1e-2f);
  EXPECT_NEAR(walked.y, 0.0f, 1e-2f) << "it keeps to the ground";
  std::filesystem::remove_all(dataDir);
}

}  // namespace
