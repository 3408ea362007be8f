// Per-level routes (--route-dir): each level plays its own route once it has loaded.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Log.h"
#include "tests/TempFolder.h"

namespace {

using testing_support::TempFolder;

// Runs the real game through two levels with a route file for each, named after the level's scene.
// The two routes differ in length and end point, so the result tells which one was played.
TEST(LevelRoutes, EachLevelPlaysTheRouteOfItsSceneFromItsStart) {
  TempFolder routes("hotel-level-routes");
  std::ofstream(routes.path() / "Level1.txt") << "3,3\n";
  std::ofstream(routes.path() / "Level2.txt") << "-2,1:0.5\n0,-2\n";
  TempFolder data("hotel-level-routes-data");
  app::GameOptions options;
  std::ostringstream out, err;
  // ParseOptions returns no exit code when the options are accepted; otherwise the test stops here
  // and prints the parser's message.
  ASSERT_EQ(app::ParseOptions({"--route-dir", routes.path().string(), "--next-level", "--seconds", "20"}, options, out,
                              err),
            std::nullopt)
      << err.str();
  options.assets = GAME_ASSETS_DIR;
  // A new, empty data folder, so progress saved by another run cannot change the starting level.
  options.dataDir = data;
  engine::LogCapture log;
  app::RunResult result = app::RunGame(options);
  EXPECT_EQ(result.exitCode, app::kExitOk);
  EXPECT_EQ(result.levelRoutesStarted, (std::vector<std::string>{"Level1", "Level2"}));
  // The second route ran whole, in level 2, after the first was dropped.
  EXPECT_EQ(result.routeStepsDone, 2u);
  ASSERT_TRUE(result.playerEnd);
  // The second route ends at 0,-2 and the first at 3,3, so a player still following the first
  // route would miss both checks.
  EXPECT_NEAR(result.playerEnd->x, 0.0f, 0.3f);
  EXPECT_NEAR(result.playerEnd->z, -2.0f, 0.3f);
  EXPECT_EQ(log.Count("Level 2 loaded: playing the route Level2"), 1u);
  EXPECT_EQ(log.Count("Level routes started: 2 (Level1, Level2)"), 1u);
  // A run can exit normally and still have logged an error, so every captured line is checked,
  // with its text shown on failure.
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// One folder is built up step by step, so the order of the checks matters: each relies on the
// files written before it.
TEST(LevelRoutes, AFolderWithoutRoutesOrWithABadOneIsAUsageError) {
  TempFolder routes("hotel-level-routes-bad");
  // Every call starts from new options, so nothing carries over from an earlier parse.
  auto parse = [&](std::vector<std::string> args) {
    app::GameOptions options;
    std::ostringstream out, err;
    std::optional<int> code = app::ParseOptions(args, options, out, err);
    return std::make_pair(code, err.str());
  };
  EXPECT_EQ(parse({"--route-dir", routes.path().string()}).first, app::kExitUsage) << "no route in it";
  EXPECT_EQ(parse({"--route-dir", (routes.path() / "none").string()}).first, app::kExitUsage);
  std::ofstream(routes.path() / "Level1.txt") << "1,2\n";
  std::ofstream(routes.path() / "notes.md") << "not a route";
  // One good route is enough, and the file that is not a route does not spoil the folder.
  EXPECT_EQ(parse({"--route-dir", routes.path().string()}).first, std::nullopt);
  // A route folder excludes the other ways of steering. The folder itself has just been accepted,
  // so the refusal comes from the combination.
  EXPECT_EQ(parse({"--route-dir", routes.path().string(), "--route", "1,2"}).first, app::kExitUsage);
  EXPECT_EQ(parse({"--route-dir", routes.path().string(), "--stick", "0,1"}).first, app::kExitUsage);
  // The first line is valid and the second is not, so the whole file has to be read to find the
  // mistake. Level1.txt is still good, which is why the message must name the file at fault.
  std::ofstream(routes.path() / "Level2.txt") << "1,2\nx\n";
  auto [code, error] = parse({"--route-dir", routes.path().string()});
  EXPECT_EQ(code, app::kExitUsage);
  EXPECT_NE(error.find("Level2.txt"), std::string::npos) << error;
}

}  // namespace
