// From an empty data folder the game plays level 1 with its route until the next level
// loads, then level 2 with its route; the saves then hold the level reached, the passed
// tutorial, the money earned minus what was spent, and the upgrades bought.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "tests/proofs/ProofSupport.h"

namespace proofs {
namespace {

using testing_support::TempFolder;

std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) - lines.begin();
}

// The stored passed sequences in the order they passed.
std::vector<std::string> SequencesPassedInOrder(const fs::path& data) {
  std::vector<std::string> ids;
  Json save = ReadSave(data / "TutorialSavesAlias.save");
  for (auto& [key, value] : save.items())
    for (const Json& id : value.value("$values", Json::array())) ids.push_back(id.get<std::string>());
  return ids;
}

void CollectIds(const Json& value, std::set<std::string>& ids) {
  if (value.is_object())
    if (auto id = value.find("_id"); id != value.end() && id->is_string()) ids.insert(id->get<std::string>());
  if (value.is_structured())
    for (const Json& child : value) CollectIds(child, ids);
}

// Whether the scene holds an anchor for every step of the tutorial sequence.
bool AnchoredInScene(const std::string& sequence, const std::string& scene) {
  std::ifstream sequenceFile(kAssets / "Configs/Tutorial" / (sequence + ".json"));
  std::ifstream sceneFile(kAssets / "Levels" / scene / (scene + ".json"));
  Json steps = Json::parse(sequenceFile, nullptr, false);
  Json objects = Json::parse(sceneFile, nullptr, false);
  if (steps.is_discarded() || objects.is_discarded() || !steps.contains("_tutorialSteps")) return false;
  std::set<std::string> ids;
  CollectIds(objects, ids);
  for (const Json& step : steps["_tutorialSteps"])
    if (!ids.contains(step.get<std::string>())) return false;
  return true;
}

TEST(PlayedThrough, FromAnEmptyFolderLevelOneAndLevelTwoArePlayedWithTheirRoutes) {
  TempFolder data("hotel-proof-played");
  TempFolder routes("hotel-proof-played-routes");
  GameRun run = RunHotel(data, {"--route-dir", RoutesFolder(routes, {"Level1", "Level2"}).string(), "--seconds", "300"});
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.Complaints(), std::vector<std::string>{});
  Progress saved = ReadProgress(data);

  // Level 1's route until the next level loaded, then level 2's to its end (or on
  // into level 3).
  std::vector<std::string> lines = run.Lines();
  std::size_t first = IndexOf(lines, "Level 1 loaded: playing the route Level1");
  std::size_t second = IndexOf(lines, "Level 2 loaded: playing the route Level2");
  ASSERT_LT(second, lines.size()) << run.log;
  EXPECT_LT(first, second);
  EXPECT_GE(saved.level, 2);
  EXPECT_LE(saved.level, 3);
  EXPECT_EQ(saved.available, saved.level);
  if (saved.level == 2) {
    EXPECT_NE(run.SummaryLine("Route steps done").find("(done)"), std::string::npos) << run.log;
  }
  EXPECT_EQ(run.SummaryLine("Level "), "Level " + std::to_string(saved.level) + " (highest reached " +
                                           std::to_string(saved.level) + ")");

  // The passed sequences as the game last held them, and the first level's own
  // sequence once every one of its steps has its anchor in the level.
  std::string passed = run.SummaryLine("Tutorial: passed ");
  passed = passed.substr(0, passed.find(';'));
  std::string stored;
  for (const std::string& id : SequencesPassedInOrder(data)) stored += (stored.empty() ? "" : ", ") + id;
  EXPECT_EQ("Tutorial: passed " + stored, passed);
  EXPECT_FALSE(saved.tutorials.empty());
  if (AnchoredInScene("Intro", "Level1")) {
    EXPECT_TRUE(saved.tutorials.contains("Intro")) << saved.Text();
  }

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
  EXPECT_TRUE(std::any_of(saved.upgrades.begin(), saved.upgrades.end(), [](const auto& u) { return u.second > 1; }))
      << "the first level's route buys an upgrade: " << saved.Text();
}

// Every sample level, started on its own as the saves of a player who reached it would
// start it, is played by its route until the next level has loaded. The numbers past
// the basic levels play the loop levels.
struct SampleLevel {
  int number;
  const char* route;
};
void PrintTo(const SampleLevel& level, std::ostream* out) { *out << "level " << level.number << " " << level.route; }
std::string TestName(const testing::TestParamInfo<SampleLevel>& info) {
  return "Level" + std::to_string(info.param.number) + "_" + info.param.route;
}

// The stored level pair of a player who has reached `number`, as the game writes it.
void StartAtLevel(const fs::path& data, int number) {
  std::ofstream(data / "LevelsSavesAlias.save")
      << Json{{"Levels", Json{{"$type", "List[[Int32]]"}, {"$values", {number, number}}}.dump()}}.dump();
}

class EachSampleLevel : public testing::TestWithParam<SampleLevel> {};

TEST_P(EachSampleLevel, ItsRoutePlaysItToTheNextLevel) {
  const SampleLevel level = GetParam();
  TempFolder data("hotel-proof-level");
  StartAtLevel(data, level.number);
  GameRun run = RunHotel(data, {"--route-file", (kRoutes / (std::string(level.route) + ".txt")).string(), "--seconds",
                                "150"});
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.Complaints(), std::vector<std::string>{});
  EXPECT_NE(run.SummaryLine("Route steps done").find("(done)"), std::string::npos) << run.log;
  Progress saved = ReadProgress(data);
  EXPECT_EQ(saved.level, level.number + 1) << run.log;
  EXPECT_EQ(saved.available, level.number + 1);
  EXPECT_TRUE(run.Printed("Analytics: level completed"));
  // Cars brought visitors who stayed and paid, and the money the level paid is in the saves.
  std::optional<long long> served = NumberAfter(run.SummaryLine("Vehicles sent"), "visitors served: ");
  ASSERT_TRUE(served) << run.log;
  EXPECT_GT(*served, 0);
  std::string money = run.SummaryLine("Money this run");
  std::optional<long long> start = NumberAfter(money, "Money this run: ");
  std::optional<long long> gained = NumberAfter(money, "at the start, ");
  std::optional<long long> spent = NumberAfter(money, "earned, ");
  ASSERT_TRUE(start && gained && spent && saved.money) << money;
  EXPECT_GT(*gained, 0);
  EXPECT_EQ(*saved.money, *start + *gained - *spent);
}

// The levels with land plots: their route up to the bulldozer's give-back and the step
// after it, played alone, leaves every plot cleared and the player on foot.
class EachLevelWithPlots : public testing::TestWithParam<SampleLevel> {};

TEST_P(EachLevelWithPlots, ItsRouteClearsThePlotsWithTheBulldozer) {
  const SampleLevel level = GetParam();
  std::ifstream route(kRoutes / (std::string(level.route) + ".txt"));
  std::string cut, line;
  bool givenBack = false;
  while (std::getline(route, line)) {
    cut += line + "\n";
    if (givenBack) break;
    givenBack = line.find("given back") != std::string::npos;
  }
  ASSERT_TRUE(givenBack) << level.route << ": no step says the bulldozer is given back";
  TempFolder data("hotel-proof-plots");
  StartAtLevel(data, level.number);
  std::ofstream(data.path() / "route.txt") << cut;
  GameRun run = RunHotel(data, {"--route-file", (data.path() / "route.txt").string(), "--seconds", "60"});
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.Complaints(), std::vector<std::string>{});
  EXPECT_EQ(run.SummaryLine("Plots cleared"), "Plots cleared: 3 of 3") << run.log;
  EXPECT_EQ(run.SummaryLine("Device held"), "Device held: none");
}

INSTANTIATE_TEST_SUITE_P(Proofs, EachSampleLevel,
                         testing::Values(SampleLevel{1, "Level1"}, SampleLevel{2, "Level2"}, SampleLevel{3, "Level3"},
                                         SampleLevel{4, "LoopLevel1"}, SampleLevel{5, "LoopLevel2"},
                                         SampleLevel{6, "LoopLevel1"}),
                         TestName);
INSTANTIATE_TEST_SUITE_P(Proofs, EachLevelWithPlots,
                         testing::Values(SampleLevel{2, "Level2"}, SampleLevel{3, "Level3"},
                                         SampleLevel{4, "LoopLevel1"}, SampleLevel{5, "LoopLevel2"}),
                         TestName);

}  // namespace
}  // namespace proofs
