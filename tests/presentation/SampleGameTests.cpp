// The sample game on its data files: the first scene leads to the start scene,
// whose game scope builds every manager of the installer lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "presentation/RegisterTypes.h"

using namespace engine;

namespace {

// One run of the sample game over `dataDir`; returns what it logged.
std::vector<LogLine> RunSampleGame(const std::filesystem::path& dataDir, int frames) {
  presentation::RegisterTypes();
  WorldSettings settings;
  settings.assetsRoot = GAME_ASSETS_DIR;
  settings.dataDir = dataDir;
  World world(settings);
  DataFiles data(world);
  LogCapture log;
  Addressables::LoadSceneNow("Scenes/Boot", LoadSceneMode::Single);
  world.StepFrames(frames);
  EXPECT_EQ(log.Count("Game Manager Installed"), 1u);
  auto* scope = di::LifetimeScope::Root();
  EXPECT_TRUE(scope && scope->IsBuilt());
  if (scope) {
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

TEST(SampleGameTest, TheGameStartsOnItsDataAndASecondRunReadsWhatTheFirstWrote) {
  auto dataDir = std::filesystem::temp_directory_path() / ("hotel-sample-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  auto countReadFailures = [](const std::vector<LogLine>& lines) {
    return std::count_if(lines.begin(), lines.end(),
                         [](const LogLine& l) { return l.text.find("Failed to read from") != std::string::npos; });
  };
  auto first = RunSampleGame(dataDir, 30);
  EXPECT_GT(countReadFailures(first), 0);  // nothing stored yet
  EXPECT_TRUE(std::filesystem::exists(dataDir / "LevelsSavesAlias.save"));
  EXPECT_TRUE(std::filesystem::exists(dataDir / "InventorySavesAlias.save"));
  auto second = RunSampleGame(dataDir, 30);
  EXPECT_EQ(countReadFailures(second), 0);
  std::filesystem::remove_all(dataDir);
}

}  // namespace
