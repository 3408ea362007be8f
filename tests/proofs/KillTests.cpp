// The game killed (SIGKILL) at random moments while it plays, and started again each
// time: every save file stays readable, the next start leaves no temporary file, and
// the saved progress never goes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "tests/proofs/ProofSupport.h"

namespace proofs {
namespace {

using testing_support::TempFolder;

// The kills are shared by a few separate folders, so that ctest runs them side by side.
constexpr int kShards = 5;

int KillCount() {
  const char* text = std::getenv("HOTEL_PROOF_KILLS");
  int total = text && std::atoi(text) > 0 ? std::atoi(text) : 30;
  return (total + kShards - 1) / kShards;
}

// Every file is a save that reads, or (only while the game was killed) a temporary.
void ExpectOnlyReadableSaves(const fs::path& data, bool temporariesAllowed) {
  for (const auto& [name, bytes] : Files(data)) {
    bool temporary = name.starts_with(".") && name.ends_with(".tmp");
    if (temporary && temporariesAllowed) continue;
    EXPECT_TRUE(name.ends_with(".save")) << "left in the data folder: " << name;
    if (name.ends_with(".save")) {
      EXPECT_NO_THROW(ReadSave(data / name)) << name << ":\n" << bytes;
    }
  }
}

// The money may only go down by what paid for the upgrade levels gained since
// `before`, and by one more purchase caught between its payment and its level.
void ExpectMoneyKept(const Progress& before, const Progress& after) {
  if (!before.money || !after.money) return;
  long long paid = 0, inFlight = 0;
  for (const auto& [kind, level] : after.upgrades) {
    auto was = before.upgrades.find(kind);
    for (int l = (was == before.upgrades.end() ? 1 : was->second) + 1; l <= level; ++l)
      paid += UpgradePrice(kind + std::to_string(l)).value_or(0);
    inFlight = std::max<long long>(inFlight, UpgradePrice(kind + std::to_string(level + 1)).value_or(0));
  }
  EXPECT_GE(*after.money + paid + inFlight, *before.money) << "before: " << before.Text() << "\nafter: " << after.Text();
}

class KilledAtAnyMoment : public testing::TestWithParam<int> {};

TEST_P(KilledAtAnyMoment, EverySaveStaysReadableNoTemporaryStaysAndProgressNeverGoesBack) {
  TempFolder root("hotel-proof-kill");
  fs::path data = root.path() / "data";
  fs::create_directories(data);
  const std::vector<std::string> play = {"--route-dir", kRoutes.string(), "--seconds", "120"};

  // How long the routes take here, uninterrupted: the kills fall within that time, in
  // runs that would go on far longer.
  double playSeconds = 0;
  {
    fs::path reference = root.path() / "reference";
    fs::create_directories(reference);
    GameRun whole = RunHotel(reference, play);
    ASSERT_EQ(whole.exitCode, 0) << whole.log;
    playSeconds = whole.wallSeconds;
  }
  const std::vector<std::string> endless = {"--route-dir", kRoutes.string(), "--seconds", "1000000"};
  unsigned seed = std::random_device{}() + static_cast<unsigned>(GetParam());
  if (const char* text = std::getenv("HOTEL_PROOF_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  SCOPED_TRACE("HOTEL_PROOF_KILL_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> moment(0.0, playSeconds);

  Progress last;
  for (int i = 0; i < KillCount(); ++i) {
    double at = moment(random);
    SCOPED_TRACE("kill " + std::to_string(i + 1) + " after " + std::to_string(at) + " s");
    GameRun run = RunHotel(data, endless, std::chrono::duration<double>(at));
    ASSERT_TRUE(run.killed) << run.log;
    ExpectOnlyReadableSaves(data, true);
    Progress afterKill = ReadProgress(data);
    EXPECT_TRUE(afterKill.Keeps(last)) << "before: " << last.Text() << "\nafter: " << afterKill.Text();
    ExpectMoneyKept(last, afterKill);
    if (i == 0) {
      // Kills seldom fall inside a write, so once what one leaves is made here: the
      // first half of a save in its temporary.
      std::string levels = Files(data)["LevelsSavesAlias.save"];
      std::ofstream(data / ".LevelsSavesAlias.save.tmp", std::ios::binary) << levels.substr(0, levels.size() / 2);
    }

    // The next start finds what the kill left, complains of nothing and removes the
    // temporaries; it ends cleanly, so it leaves none itself.
    GameRun next = RunHotel(data, {"--frames", "30"});
    ASSERT_EQ(next.exitCode, 0) << next.log;
    EXPECT_EQ(next.Complaints(), std::vector<std::string>{});
    ExpectOnlyReadableSaves(data, false);
    Progress restarted = ReadProgress(data);
    EXPECT_TRUE(restarted.Keeps(afterKill)) << "killed: " << afterKill.Text() << "\nstarted: " << restarted.Text();
    ExpectMoneyKept(afterKill, restarted);
    EXPECT_EQ(next.SummaryLine("Level "), "Level " + std::to_string(restarted.level) + " (highest reached " +
                                              std::to_string(restarted.available) + ")");
    if (restarted.money) {
      EXPECT_EQ(NumberAfter(next.SummaryLine("Money: "), "Money: "), *restarted.money);
    }
    last = restarted;
    if (HasFatalFailure()) return;
  }
  EXPECT_FALSE(last.discovered.empty() && last.level == 1) << "the runs between the kills made progress";
}

INSTANTIATE_TEST_SUITE_P(Shards, KilledAtAnyMoment, testing::Range(0, kShards));

}  // namespace
}  // namespace proofs
