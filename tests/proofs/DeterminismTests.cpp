// The same seed, routes and start folder give the same game: byte-identical save
// files and the same summary. Another seed changes only what the game draws at random.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <utility>

#include "tests/proofs/ProofSupport.h"

namespace proofs {
namespace {

using testing_support::TempFolder;

// The first two levels' routes, and long enough for both to run to their end: the game
// then waits in level 3. (Later, a pickup drawn elsewhere may shift a route's timing.)
std::vector<std::string> WithSeed(const std::string& seed) {
  static TempFolder routes("hotel-proof-determinism-routes");
  static const fs::path folder = RoutesFolder(routes.path() / "routes", {"Level1", "Level2"});
  return {"--route-dir", folder.string(), "--seconds", "150", "--seed", seed};
}

GameRun Play(const fs::path& data, const std::vector<std::string>& args) {
  GameRun run = RunHotel(data, args);
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.Complaints(), std::vector<std::string>{});
  return run;
}

// What the game draws from its random source, blanked: the unique ids of item stacks
// and the money the player holds (pickup amounts are drawn).
void Blank(Json& value, const std::string& type) {
  if (value.is_object() && value.value("$type", "").find(type) != std::string::npos) value["_value"] = "<drawn>";
  if (value.is_structured())
    for (Json& child : value) Blank(child, type);
}

std::map<std::string, Json> BlankedSaves(const fs::path& folder) {
  std::map<std::string, Json> saves = ReadSaves(folder);
  for (auto& [file, save] : saves) Blank(save, "UniqueIdAttribute");
  Json& inventory = saves["InventorySavesAlias.save"];
  if (inventory.contains("PlayerMoney")) Blank(inventory["PlayerMoney"], "AmountAttribute");
  return saves;
}

// The money lines blanked; where the player stands is left to PlayerEnd: a pickup
// that lands elsewhere may nudge the player's path within the route's tolerance.
std::vector<std::string> BlankedSummary(const GameRun& run) {
  std::vector<std::string> lines = run.Summary();
  for (std::string& line : lines) {
    if (line.starts_with("Money")) line = std::regex_replace(line, std::regex(R"(\d+)"), "#");
    if (line.starts_with("Player ended at")) line = "Player ended at <compared apart>";
  }
  return lines;
}

std::pair<float, float> PlayerEnd(const GameRun& run) {
  float x = 0, y = 0, z = 0;
  EXPECT_EQ(std::sscanf(run.SummaryLine("Player ended at").c_str(), "Player ended at (%f, %f, %f)", &x, &y, &z), 3);
  return {x, z};
}

TEST(Deterministic, TheSameSeedRoutesAndStartFolderGiveTheSameSavesAndSummary) {
  TempFolder root("hotel-proof-same");
  // From an empty folder, then from what that left (restored floors, a later level).
  fs::path start = root.path() / "start";
  fs::create_directories(start);
  for (int leg = 0; leg < 2; ++leg) {
    SCOPED_TRACE(leg == 0 ? "from an empty folder" : "from the folder the first leg left");
    fs::path a = root.path() / ("a" + std::to_string(leg));
    fs::path b = root.path() / ("b" + std::to_string(leg));
    CopyFolder(start, a);
    CopyFolder(start, b);
    GameRun first = Play(a, WithSeed("7"));
    GameRun second = Play(b, WithSeed("7"));
    EXPECT_EQ(Files(a), Files(b));
    EXPECT_EQ(first.Summary(), second.Summary());
    EXPECT_FALSE(first.Summary().empty());
    start = a;
  }
}

TEST(Deterministic, ADifferentSeedChangesOnlyWhatTheGameDrawsAtRandom) {
  TempFolder root("hotel-proof-seed");
  fs::path a = root.path() / "a", b = root.path() / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  GameRun first = Play(a, WithSeed("7"));
  GameRun second = Play(b, WithSeed("8"));
  EXPECT_NE(Files(a), Files(b)) << "the seed draws the stacks' ids";
  EXPECT_EQ(BlankedSaves(a), BlankedSaves(b));
  EXPECT_EQ(BlankedSummary(first), BlankedSummary(second));
  auto [x1, z1] = PlayerEnd(first);
  auto [x2, z2] = PlayerEnd(second);
  EXPECT_NEAR(x1, x2, 0.25f);
  EXPECT_NEAR(z1, z2, 0.25f);
}

}  // namespace
}  // namespace proofs
