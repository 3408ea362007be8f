// From an empty data folder the game plays level 1 with its route until the next level
// loads, then level 2 with its route; the saves then hold the level reached, the passed
// tutorial, the money earned minus what was spent, and the upgrades bought.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/proofs/ProofSupport.h"

namespace proofs {
namespace {

using testing_support::TempFolder;

std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) - lines.begin();
}

TEST(PlayedThrough, FromAnEmptyFolderLevelOneAndLevelTwoArePlayedWithTheirRoutes) {
  TempFolder data("hotel-proof-played");
  GameRun run = RunHotel(data, {"--route-dir", kRoutes.string(), "--seconds", "300"});
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.Complaints(), std::vector<std::string>{});
  std::vector<std::string> lines = run.Lines();
  std::size_t first = IndexOf(lines, "Level 1 loaded: playing the route Level1");
  ASSERT_LT(first, lines.size()) << run.log;
  Progress saved = ReadProgress(data);

  // The money in the saves is the wallet's at the end: what it started with, plus what
  // it earned, minus the prices of the upgrades bought.
  ASSERT_TRUE(saved.money);
  EXPECT_EQ(NumberAfter(run.SummaryLine("Money: "), "Money: "), *saved.money);
  std::string tally = run.SummaryLine("Money this run: ");
  std::optional<long long> start = NumberAfter(tally, "Money this run: ");
  std::optional<long long> earned = NumberAfter(tally, " at the start, ");
  std::optional<long long> spent = NumberAfter(tally, " earned, ");
  ASSERT_TRUE(start && earned && spent) << tally;
  EXPECT_EQ(*saved.money, *start + *earned - *spent);
  EXPECT_GT(*earned, 0);
  long long prices = 0;
  for (const auto& [kind, level] : saved.upgrades)
    for (int bought = 2; bought <= level; ++bought) {
      std::optional<int> price = UpgradePrice(kind + std::to_string(bought));
      ASSERT_TRUE(price) << kind << bought;
      prices += *price;
    }
  EXPECT_EQ(*spent, prices) << "what was spent paid for the upgrades the saves hold";

  // What arrives with later pieces of the game is checked once their data is there.
  if (fs::exists(kAssets / "Prefabs/Screens/PlayerUpgradesScreen.json")) {
    EXPECT_TRUE(std::any_of(saved.upgrades.begin(), saved.upgrades.end(), [](const auto& u) { return u.second > 1; }))
        << saved.Text();
  }
  if (!fs::exists(kRoutes / "Level2.txt")) {
    GTEST_SKIP() << "no route for level 2 yet; level 1 was played: " << saved.Text();
  }

  std::size_t second = IndexOf(lines, "Level 2 loaded: playing the route Level2");
  ASSERT_LT(second, lines.size()) << run.log;
  EXPECT_LT(first, second);
  EXPECT_TRUE(saved.tutorials.contains("Intro")) << saved.Text();
  EXPECT_GE(saved.level, 2);
  EXPECT_LE(saved.level, 3);
  EXPECT_EQ(saved.available, saved.level);
  if (saved.level == 2) {
    EXPECT_NE(run.SummaryLine("Route steps done").find("(done)"), std::string::npos) << run.log;
  }
  EXPECT_EQ(run.SummaryLine("Level "), "Level " + std::to_string(saved.level) + " (highest reached " +
                                           std::to_string(saved.level) + ")");
}

}  // namespace
}  // namespace proofs
