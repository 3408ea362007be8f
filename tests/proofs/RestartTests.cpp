// Stopping the game and starting it again loses nothing: the same level, money,
// upgrades and built objects; a level left mid-way comes back with its floors built
// and without the money already collected.
#include <gtest/gtest.h>

#include "tests/proofs/ProofSupport.h"

namespace proofs {
namespace {

using testing_support::TempFolder;

GameRun Play(const fs::path& data, const std::vector<std::string>& args) {
  GameRun run = RunHotel(data, args);
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.Complaints(), std::vector<std::string>{});
  return run;
}

// The lines of the summary that a restart must give back as they were. Of the tutorial
// only the passed sequences are kept: the others start again at their first step.
std::vector<std::string> KeptLines(const GameRun& run) {
  std::vector<std::string> kept;
  for (const char* prefix : {"Level ", "Floors built", "Money: ", "Upgrades", "Tutorial"})
    if (std::string line = run.SummaryLine(prefix); !line.empty())
      kept.push_back(line.substr(0, line.find("; running")));
  return kept;
}

// After every level's route (the routes end by taking the next level, when the game
// has one), the game stops and starts again where it was.
TEST(RestartKeepsProgress, StoppingAfterEachLevelAndStartingAgainResumesWhereItStopped) {
  TempFolder data("hotel-proof-restart");
  const std::vector<std::string> levels = {"Level1", "Level2", "Level3", "LoopLevel1", "LoopLevel2"};
  int number = 1;
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    GameRun played = Play(data, {"--route-file", (kRoutes / (level + ".txt")).string(), "--seconds", "120"});
    ASSERT_NE(played.SummaryLine("Route steps done").find("(done)"), std::string::npos) << played.log;
    Progress stopped = ReadProgress(data);
    ASSERT_EQ(stopped.level, ++number) << played.log;
    ASSERT_TRUE(stopped.money);

    GameRun again = Play(data, {"--frames", "60"});
    EXPECT_EQ(KeptLines(again), KeptLines(played));
    EXPECT_EQ(again.SummaryLine("Money: "), "Money: " + std::to_string(*stopped.money) + " (counter \"" +
                                                std::to_string(*stopped.money) + "\")");
    Progress restarted = ReadProgress(data);
    EXPECT_EQ(restarted.Text(), stopped.Text());
    EXPECT_EQ(restarted.discovered, stopped.discovered);
  }
}

// The first moment of level 1's route at which a floor is built and its reward is in
// the wallet, while the level is not finished.
TEST(RestartKeepsProgress, ALevelRestartedMidwayRestoresItsFloorsAndDoesNotRespawnCollectedMoney) {
  TempFolder root("hotel-proof-midway");
  fs::path data = root.path() / "data";
  const std::string route = (kRoutes / "Level1.txt").string();
  GameRun cut;
  int cutSeconds = 0;
  for (int seconds = 4; seconds <= 60 && cutSeconds == 0; seconds += 2) {
    fs::remove_all(data);
    fs::create_directories(data);
    cut = Play(data, {"--route-file", route, "--seconds", std::to_string(seconds)});
    std::string floors = cut.SummaryLine("Floors built: ");
    std::optional<long long> built = NumberAfter(floors, "Floors built: ");
    std::optional<long long> of = NumberAfter(floors, " of ");
    if (built && of && *built > 0 && *built < *of && cut.SummaryLine("Pickups lying: ") == "Pickups lying: 0" &&
        NumberAfter(cut.SummaryLine("Money this run: "), " at the start, ").value_or(0) > 0)
      cutSeconds = seconds;
  }
  ASSERT_GT(cutSeconds, 0) << "no moment of the route with a floor built and its reward collected";
  Progress before = ReadProgress(data);

  // Started again, the player walks the whole level once more without building, for
  // less time than a visitor of the built floors takes to pay (a stay lasts 10 s at
  // least).
  GameRun again = Play(data, {"--route", "0,5;-0.5,5;0.5,5;0,6;0,4;0,0", "--seconds", "10"});
  EXPECT_EQ(again.SummaryLine("Floors built: "), cut.SummaryLine("Floors built: "));
  EXPECT_EQ(again.SummaryLine("Pickups lying: "), "Pickups lying: 0");
  EXPECT_EQ(NumberAfter(again.SummaryLine("Money this run: "), " at the start, "), 0) << "nothing earned again";
  Progress after = ReadProgress(data);
  EXPECT_EQ(after.discovered, before.discovered);
  EXPECT_EQ(after.money, before.money);
  EXPECT_EQ(after.level, before.level);
}

}  // namespace
}  // namespace proofs
