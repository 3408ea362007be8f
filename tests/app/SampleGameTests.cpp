// The sample game on its data files, run as the executable runs it: the first scene
// leads to the start scene, whose game scope builds every manager of the installer
// lists; the joystick and routes are played with real touches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/Route.h"
#include "app/RouteDriver.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "presentation/RegisterTypes.h"

using namespace engine;

namespace {

class SampleGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = std::filesystem::temp_directory_path() /
              ("hotel-sample-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }

  app::GameOptions Options(int frames) const {
    app::GameOptions options;
    options.assets = GAME_ASSETS_DIR;
    options.dataDir = dataDir;
    options.frames = frames;
    return options;
  }
  // A run from an empty data folder that plays `route` for `seconds` of game time.
  app::RunResult RunFresh(double seconds, std::vector<app::RouteStep> route) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    app::GameOptions options = Options(0);
    options.seconds = seconds;
    options.route = std::move(route);
    return Run(options);
  }
  // A run that logs no error.
  app::RunResult Run(const app::GameOptions& options) {
    LogCapture log;
    app::RunResult result = app::RunGame(options);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    lines = log.Lines();
    return result;
  }
  std::size_t Count(std::string_view text) const {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
  }

  std::filesystem::path dataDir;
  std::vector<LogLine> lines;
};

// The scenes after a short run on the sample data.
TEST_F(SampleGameTest, TheGameStartsOnItsDataAndASecondRunReadsWhatTheFirstWrote) {
  auto runAndCheckScenes = [&] {
    presentation::RegisterTypes();
    WorldSettings settings;
    settings.assetsRoot = GAME_ASSETS_DIR;
    settings.dataDir = dataDir;
    World world(settings);
    DataFiles data(world);
    LogCapture log;
    Addressables::LoadSceneNow("Scenes/Boot", LoadSceneMode::Single);
    world.StepFrames(30);
    EXPECT_EQ(log.Count("Game Manager Installed"), 1u);
    auto* scope = di::LifetimeScope::Root();
    ASSERT_TRUE(scope && scope->IsBuilt());
    EXPECT_EQ(scope->GetGameObject().GetScene(), &world.PersistentScene());
    // The levels manager replaced the start scene by the base scene and the first level.
    EXPECT_EQ(world.FindScene("Boot"), nullptr);
    EXPECT_EQ(world.FindScene("Start"), nullptr);
    EXPECT_NE(world.FindScene("Base"), nullptr);
    EXPECT_NE(world.FindScene("Level1"), nullptr);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    lines = log.Lines();
  };
  runAndCheckScenes();
  EXPECT_GT(Count("Failed to read from"), 0u);  // nothing stored yet
  EXPECT_TRUE(std::filesystem::exists(dataDir / "LevelsSavesAlias.save"));
  EXPECT_TRUE(std::filesystem::exists(dataDir / "InventorySavesAlias.save"));
  runAndCheckScenes();
  // Only the gameplay and tutorial files are missing: nothing was built or passed in so
  // short a run.
  EXPECT_EQ(Count("Failed to read from"),
            Count("GameplaySavesAlias.save with exception") + Count("TutorialSavesAlias.save with exception"));
}

// The quest is written at start (an empty map) and at quit, and read back next time.
TEST_F(SampleGameTest, TheQuestIsSavedAtQuitAndReadBackByTheNextRun) {
  auto storedQuests = [&] {
    std::ifstream file(dataDir / "QuestsSavesAlias.save");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  const std::string quest = R"(\"FirstGuests\":{\"$type\":\"Implementations.Presentation.Quest, Presentation\",)"
                            R"(\"_isActivated\":false,\"_isCompleted\":false)";
  for (int run = 0; run < 2; ++run) {
    app::RunResult result = Run(Options(30));
    EXPECT_NE(std::find(result.summary.begin(), result.summary.end(), "Quests: FirstGuests new"), result.summary.end());
    EXPECT_NE(storedQuests().find(quest), std::string::npos) << storedQuests();
    EXPECT_EQ(Count("QuestsSavesAlias.save with exception"), run == 0 ? 1u : 0u);
  }
}

TEST_F(SampleGameTest, WithoutTheStickThePlayerStandsAndTheStickPushedUpWalksItAwayFromTheCamera) {
  app::RunResult still = Run(Options(300));
  auto said = [](const app::RunResult& run, const std::string& line) {
    return std::find(run.summary.begin(), run.summary.end(), line) != run.summary.end();
  };
  EXPECT_TRUE(said(still, "Music: MusicA (playing)"));
  EXPECT_TRUE(said(still, "Player animator: Idle"));
  ASSERT_TRUE(still.playerEnd);
  EXPECT_NEAR(still.playerEnd->x, 0.0f, 1e-3f);
  EXPECT_NEAR(still.playerEnd->z, 0.0f, 1e-3f);

  app::GameOptions options = Options(300);
  options.stick = std::make_pair(0.0f, 1.0f);
  app::RunResult walked = Run(options);
  EXPECT_TRUE(said(walked, "Player animator: Run"));
  ASSERT_TRUE(walked.playerEnd);
  EXPECT_GT(walked.playerEnd->z, 5.0f) << "the camera looks along +z";
  EXPECT_NEAR(walked.playerEnd->x, 0.0f, 1e-2f);
  EXPECT_NEAR(walked.playerEnd->y, 0.0f, 1e-2f) << "it keeps to the ground";
}

// The level's walls keep the player on its 40 x 40 ground, whichever way the stick
// is held: it walks up to a wall (its capsule's radius is 0.5) and no further.
TEST_F(SampleGameTest, AHeldStickWalksThePlayerUpToTheLevelWallsAndNoFurther) {
  for (auto stick : {std::make_pair(0.0f, 1.0f), std::make_pair(-1.0f, -1.0f), std::make_pair(1.0f, 0.2f)}) {
    SCOPED_TRACE(testing::Message() << stick.first << "," << stick.second);
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    app::GameOptions options = Options(1500);
    options.stick = stick;
    app::RunResult result = Run(options);
    ASSERT_TRUE(result.playerEnd);
    EXPECT_NEAR(std::max(std::abs(result.playerEnd->x), std::abs(result.playerEnd->z)), 19.5f, 1e-2f);
    EXPECT_NEAR(result.playerEnd->y, 0.0f, 1e-2f);
  }
}

// The route turns and stops: a player that walks on, or only ever one way, ends far
// from the last point.
TEST_F(SampleGameTest, ARouteWalksThePlayerToEachPointInTurnAndStopsAtTheLast) {
  app::GameOptions options = Options(600);
  options.route = {app::RouteStep::Point(0, 6), app::RouteStep::Point(-3, 3, 0.5), app::RouteStep::Point(2, 1)};
  app::RunResult result = Run(options);
  EXPECT_EQ(result.routePointsReached, 3u);
  EXPECT_EQ(result.routeStepsDone, 3u);
  ASSERT_TRUE(result.playerEnd);
  EXPECT_NEAR(result.playerEnd->x, 2.0f, app::RouteDriver::kTolerance);
  EXPECT_NEAR(result.playerEnd->z, 1.0f, app::RouteDriver::kTolerance);
  EXPECT_NEAR(result.playerEnd->y, 0.0f, 1e-2f);
  EXPECT_EQ(result.exitCode, app::kExitOk);
  EXPECT_EQ(Count("Route points reached: 3 of 3: (0, 6) (-3, 3) (2, 1)"), 1u);
  EXPECT_EQ(Count("Level 1 (highest reached 1)"), 1u);
}

TEST_F(SampleGameTest, ARouteCutShortByTheEndOfTheRunSaysWhereItStopped) {
  app::GameOptions options = Options(120);
  options.route = {app::RouteStep::Point(0, 30), app::RouteStep::Point(0, 0)};
  app::RunResult result = Run(options);
  EXPECT_EQ(result.routePointsReached, 0u);
  EXPECT_EQ(Count("Route steps done: 0 of 2 (at step 1 (0,30))"), 1u);
  ASSERT_TRUE(result.playerEnd);
  EXPECT_GT(result.playerEnd->z, 1.0f);
}

// What the camera shows and where the arrow leads: the heap from the start; standing
// at the heap sends the arrow to the delivery spot for 6 s, without falling back to
// the heap after; the delivery spot's close-up; the next level's camera, no arrow.
// With "Intro" still to pass, its step for the first floor points at the floor's top
// until the floor is built.
TEST_F(SampleGameTest, TheLiveCameraAndTheArrowFollowWhereThePlayerStands) {
  struct Case {
    std::vector<app::RouteStep> route;
    bool nextLevel;
    double seconds;
    const char* camera;
    const char* arrow;
    bool intro = false;
  };
  const std::vector<Case> cases = {
      {{}, false, 3, "LevelCamera (Level1)", "BricksHeap/ProviderAnchor"},
      {{app::RouteStep::Point(-6, 4, 30)}, false, 4, "LookAtCamera (Base)", "DeliverySpot"},
      {{app::RouteStep::Point(-6, 4, 30)}, false, 8, "LevelCamera (Level1)", "DeliverySpot"},
      {{app::RouteStep::Point(-6, 4, 30)}, false, 12, "LevelCamera (Level1)", "none"},
      {{app::RouteStep::Point(6, 4, 30)}, false, 6, "CloseUpCamera (Level1)", "BricksHeap/ProviderAnchor"},
      {{}, true, 3, "LevelCamera (Level2)", "BricksHeap/ProviderAnchor"},
      {{}, false, 3, "LevelCamera (Level1)", "BricksHeap/ProviderAnchor", true},
      {{app::RouteStep::Point(-6, 4, 30)}, false, 12, "LevelCamera (Level1)", "Hotel1/Floor1/Top", true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    if (!c.intro)
      std::ofstream(dataDir / "TutorialSavesAlias.save")
          << R"({"PassedTutorials":"{\"$type\":\"List[[String]]\",\"$values\":[\"Intro\"]}"})";
    app::GameOptions options = Options(0);
    options.seconds = c.seconds;
    options.route = c.route;
    options.nextLevel = c.nextLevel;
    app::RunResult result = Run(options);
    auto has = [&](const std::string& line) {
      return std::find(result.summary.begin(), result.summary.end(), line) != result.summary.end();
    };
    EXPECT_TRUE(has(std::string("Live camera: ") + c.camera)) << c.seconds << " s, " << c.camera << ", intro " << c.intro;
    EXPECT_TRUE(has(std::string("Arrow points at: ") + c.arrow)) << c.seconds << " s, " << c.arrow << ", intro " << c.intro;
  }
}

// The README's route (assets/routes/Level1.txt), its first `steps` steps (all by
// default).
std::vector<app::RouteStep> LevelRoute(std::size_t steps = 0) {
  std::ifstream file(std::string(GAME_ASSETS_DIR) + "/routes/Level1.txt");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  auto route = app::ParseRoute(text, error);
  EXPECT_TRUE(route) << error;
  if (!route) return {};
  if (steps > 0 && steps < route->size()) route->resize(steps);
  return *route;
}

bool Says(const app::RunResult& run, const std::string& line) {
  return std::find(run.summary.begin(), run.summary.end(), line) != run.summary.end();
}

// The route's start: the bricks heap fills the backpack up to its capacity, which the
// inventory save holds; the money heap's three pickups; a level of movement speed
// bought at the table (a tap on the screen's buy button, then its close button). The
// heap pays once: the next run on that data folder throws nothing.
TEST_F(SampleGameTest, TheMoneyHeapPaysOnceTheTableSellsALevelAndTheHeapFillsTheBackpack) {
  app::GameOptions options = Options(0);
  options.seconds = 25;
  options.route = LevelRoute(8);
  app::RunResult result = Run(options);
  EXPECT_EQ(result.routeStepsDone, options.route.size());
  EXPECT_TRUE(Says(result, "Money heap: 0 of 3 pickups left, discovered"));
  EXPECT_TRUE(Says(result, "Upgrades: MovementSpeed 2 (speed 5.5), BuildingSpeed 1 (building speed x1), Capacity 1 "
                           "(capacity 10)"));
  EXPECT_TRUE(Says(result, "Money: 45 (counter \"45\")")) << "20 to start, 15 the level's start reward, 30 from the heap, 20 paid";
  EXPECT_TRUE(Says(result, "Carried: Bricks 10"));
  std::ifstream file(dataDir / "InventorySavesAlias.save");
  std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t backpack = saved.find("PlayerBackpack"), money = saved.find("\"PlayerMoney\"");
  ASSERT_NE(backpack, std::string::npos);
  ASSERT_NE(money, std::string::npos);
  EXPECT_NE(saved.substr(backpack, money - backpack).find(R"(AmountAttribute, Economy\",\"_value\":10,)"),
            std::string::npos);

  app::RunResult next = Run(Options(60));
  EXPECT_TRUE(Says(next, "Money heap: 0 of 3 pickups left, discovered"));
  EXPECT_TRUE(Says(next, "Money: 45 (counter \"45\")"));
  EXPECT_TRUE(Says(next, "Upgrades: MovementSpeed 2 (speed 5.5), BuildingSpeed 1 (building speed x1), Capacity 1 "
                         "(capacity 10)"));
}

// After the first two floors the elevator takes the player up to the second floor's
// top (6 up) and stands there once the player steps off the zone.
TEST_F(SampleGameTest, TheElevatorCarriesThePlayerToTheTopOfTheBuiltFloors) {
  app::GameOptions options = Options(0);
  options.seconds = 50;
  options.route = LevelRoute(16);
  ASSERT_FLOAT_EQ(options.route.back().z, 11.2f) << "the step off the zone at the top";
  app::RunResult result = Run(options);
  EXPECT_EQ(result.routeStepsDone, options.route.size());
  EXPECT_TRUE(Says(result, "Floors built: 2 of 3"));
  EXPECT_TRUE(Says(result, "Elevator: at the top"));
  ASSERT_TRUE(result.playerEnd);
  EXPECT_NEAR(result.playerEnd->y, 6.0f, 0.05f);
}

// The route up to the third floor's pickup: the hotel's three floors built by the
// player's hand-over, each dropping a money pickup; the elevator up and down, retired
// once the hotel is built. A second run on that data folder starts with the floors
// built and no elevator.
TEST_F(SampleGameTest, TheLevelRouteBuildsTheHotelAndCollectsItsRewardsAndTheNextRunKeepsIt) {
  app::GameOptions options = Options(0);
  options.seconds = 80;
  options.route = LevelRoute(21);
  ASSERT_EQ(options.route.back().z, 5.0f) << "the third floor's pickup";
  app::RunResult result = Run(options);
  EXPECT_EQ(result.routeStepsDone, options.route.size());
  EXPECT_TRUE(Says(result, "Floors built: 3 of 3"));
  EXPECT_TRUE(Says(result, "Carried: Bricks 4")) << "twenty bricks fetched, sixteen laid";
  EXPECT_TRUE(Says(result, "Elevator: retired"));
  // Three pickups of 6 to 14 on top of the 45 left after the start reward, the heap and
  // the upgrade, and any visitors' payments (8 to 12) walked over on the way.
  int money = -1, vehicles = 0, visitors = 0;
  for (const std::string& line : result.summary) {
    std::sscanf(line.c_str(), "Money: %d", &money);
    std::sscanf(line.c_str(), "Vehicles sent: %d, visitors served: %d", &vehicles, &visitors);
  }
  EXPECT_GE(money, 45 + 3 * 6);
  EXPECT_LE(money, 45 + 3 * 14 + visitors * 12);
  EXPECT_TRUE(Says(result, "Money: " + std::to_string(money) + " (counter \"" + std::to_string(money) + "\")"));

  app::RunResult next = Run(Options(30));
  EXPECT_TRUE(Says(next, "Floors built: 3 of 3"));
  EXPECT_TRUE(Says(next, "Elevator: retired"));
}

// The whole route: after the hotel is built, cars bring visitors who stay and pay, the
// player collects the payments and taps the next-level button in the area the last
// floor opened. Level 2 grants its own start reward once: a second run on that data
// folder keeps the money as it was.
TEST_F(SampleGameTest, TheLevelRouteServesVisitorsAndMovesToTheNextLevel) {
  app::GameOptions options = Options(0);
  options.seconds = 90;
  options.route = LevelRoute();
  app::RunResult result = Run(options);
  EXPECT_EQ(result.routeStepsDone, options.route.size());
  EXPECT_TRUE(Says(result, "Level 2 (highest reached 2)"));
  int vehicles = 0, visitors = 0, money = -1;
  for (const std::string& line : result.summary) {
    std::sscanf(line.c_str(), "Vehicles sent: %d, visitors served: %d", &vehicles, &visitors);
    std::sscanf(line.c_str(), "Money: %d", &money);
  }
  EXPECT_GE(vehicles, 1);
  EXPECT_GE(visitors, 1);
  // The 45 left after the start reward, the heap and the upgrade, level 2's start
  // reward (25), three floor pickups of 6 to 14 and payments of 8 to 12.
  EXPECT_GE(money, 45 + 25 + 3 * 6 + 8);
  EXPECT_TRUE(Says(result, "Money: " + std::to_string(money) + " (counter \"" + std::to_string(money) + "\")"));

  std::vector<std::string> analytics;
  for (const LogLine& line : lines)
    if (line.text.starts_with("Analytics: ")) analytics.push_back(line.text);
  EXPECT_EQ(analytics, (std::vector<std::string>{"Analytics: level 1 started", "Analytics: level completed",
                                                 "Analytics: level 2 started"}));
  std::ifstream saved(dataDir / "GameplaySavesAlias.save");
  std::string gameplay((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(gameplay, R"({"StartRewardReceived":"true"})") << "level 1's discoveries are gone";

  app::RunResult next = Run(Options(60));
  EXPECT_TRUE(Says(next, "Level 2 (highest reached 2)"));
  EXPECT_TRUE(Says(next, "Money: " + std::to_string(money) + " (counter \"" + std::to_string(money) + "\")"));
}

// A run on a broken data file names the file and field and ends with its own exit
// status, so scripts and CI see it.
TEST_F(SampleGameTest, ARunOnARefusedDataFileNamesItAndExitsWithItsOwnStatus) {
  const std::filesystem::path assets = dataDir / "assets";
  std::filesystem::copy(GAME_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  const std::filesystem::path level = assets / "Levels" / "Level1" / "Level1.json";
  Json doc = ParseJson([&] {
    std::ifstream in(level);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }());
  doc["objects"][1]["position"] = {0, "high", 0};
  std::ofstream(level) << doc.dump();

  app::GameOptions options = Options(60);
  options.assets = assets;
  LogCapture log;
  app::RunResult result = app::RunGame(options);
  EXPECT_EQ(result.exitCode, app::kExitDataRefused);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Levels/Level1/Level1: objects[1].position[1]: expected a number"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "1 data file read was refused in this run"));
}

// The tutorial's route (README): bricks from the heap to the first floor, then waiting
// while the first visitor comes, stays and leaves. "Intro" and "Visitor" pass and are
// stored; the next run starts without them. On the way each step applies its
// behaviours once; a passed sequence applies none.
TEST_F(SampleGameTest, TheTutorialRoutePassesIntroAndVisitorAndTheNextRunStartsWithoutThem) {
  const std::string later = "running Upgrades at upgradesShown, Elevator at elevatorRide";
  auto stored = [&] {
    std::ifstream file(dataDir / "TutorialSavesAlias.save");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  app::GameOptions options = Options(0);
  options.seconds = 25;
  options.route = {app::RouteStep::Point(-6, 4, 1.5), app::RouteStep::Point(-2, 6, 1.5), app::RouteStep::Point(-2, 2, 30)};
  app::RunResult first = Run(options);
  EXPECT_TRUE(Says(first, "Tutorial: passed Intro, Visitor; " + later));
  EXPECT_TRUE(Says(first, "Level progress: \"Level 1\", \"33%\""));
  EXPECT_TRUE(Says(first, "Tutorial step behaviours applied: SetText 4, EnableObjects 3, UnityEvent 4, Behaviour 1, "
                          "DisableComponents 1, BehaviourGroup 1, SpawnVehicle 1, DisableObjects 1"));
  EXPECT_NE(stored().find(R"(\"$values\":[\"Intro\",\"Visitor\"])"), std::string::npos) << stored();

  app::RunResult next = Run(Options(30));
  EXPECT_TRUE(Says(next, "Tutorial: passed Intro, Visitor; " + later));
  EXPECT_TRUE(Says(next, "Tutorial step behaviours applied: none"));
  EXPECT_EQ(Count("TutorialSavesAlias.save saved"), 0u);
}

// Mid-stay on the same route: "Visitor" waits for the room and the first floor's ring
// shows what is left of the stay.
TEST_F(SampleGameTest, WhileTheFirstVisitorStaysTheFloorsRingCountsDown) {
  app::GameOptions options = Options(0);
  options.seconds = 17;
  options.route = {app::RouteStep::Point(-6, 4, 1.5), app::RouteStep::Point(-2, 6, 1.5), app::RouteStep::Point(-2, 2, 30)};
  app::RunResult run = Run(options);
  EXPECT_TRUE(Says(run, "Tutorial: passed Intro; running Visitor at roomDone, Upgrades at upgradesShown, Elevator at "
                        "elevatorRide"));
  auto ring = std::find_if(run.summary.begin(), run.summary.end(),
                           [](const std::string& line) { return line.starts_with("Stay rings shown: "); });
  ASSERT_NE(ring, run.summary.end());
  EXPECT_TRUE(ring->starts_with("Stay rings shown: Floor1Timer 0.")) << *ring;
  EXPECT_EQ(ring->find(','), std::string::npos) << *ring;
}

// The tutorial's hint types each step's text as the step starts: the greeting while
// "Intro" waits 2 s, then the step for the first floor's text after the bricks.
TEST_F(SampleGameTest, TheHintTypesEachStepsTextAsTheStepStarts) {
  const std::vector<std::pair<double, std::string>> cases = {{2.5, "Welcome to your hotel! Let's build it."},
                                                             {3.5, "Bring them to the first floor"}};
  for (const auto& [seconds, text] : cases) {
    app::RunResult run = RunFresh(seconds, {app::RouteStep::Point(-6, 4, 1.5), app::RouteStep::Point(-2, 6, 1.5)});
    const std::string prefix = "Typed label Hint: \"" + text + "\", ";
    auto line = std::find_if(run.summary.begin(), run.summary.end(),
                             [&](const std::string& l) { return l.starts_with(prefix); });
    ASSERT_NE(line, run.summary.end()) << seconds << " s";
    int shown = 0, count = 0;
    ASSERT_EQ(std::sscanf(line->c_str() + prefix.size(), "%d of %d shown", &shown, &count), 2) << *line;
    EXPECT_GT(shown, 0) << *line;
    EXPECT_LT(shown, count) << *line;
  }
}

// Once the first floor is built, the hint announces the first guest and hides 4 s later.
TEST_F(SampleGameTest, TheHintAnnouncesTheFirstGuestForFourSeconds) {
  const std::vector<std::pair<double, std::string>> cases = {
      {8, "Typed label Hint: \"Your first guest is on the way!\", 31 of 31 shown"}, {12, "Typed label Hint: hidden"}};
  for (const auto& [seconds, hint] : cases) {
    app::RunResult run = RunFresh(seconds, {app::RouteStep::Point(-6, 4, 1.5), app::RouteStep::Point(-2, 6, 30)});
    EXPECT_TRUE(Says(run, "Floors built: 1 of 3")) << seconds << " s";
    EXPECT_TRUE(Says(run, hint)) << seconds << " s";
  }
}

// "Upgrades" moves on when the screen shows and passes on a tap on any buy button.
TEST_F(SampleGameTest, TheUpgradesSequencePassesOnABuyButtonOnly) {
  const std::vector<std::pair<std::vector<app::RouteStep>, const char*>> cases = {
      {{app::RouteStep::Point(4, -4, 2)}, "Tutorial: passed none; running Intro at takeBricks, Visitor at floorReady, "
                                          "Upgrades at upgradeBought, Elevator at elevatorRide"},
      {{app::RouteStep::Point(4, -4, 0.5), app::RouteStep::Tap("BuyCapacity"), app::RouteStep::Tap("CloseUpgrades")},
       "Tutorial: passed Upgrades; running Intro at takeBricks, Visitor at floorReady, Elevator at elevatorRide"},
  };
  for (const auto& [route, tutorial] : cases) {
    app::RunResult run = RunFresh(12, route);
    EXPECT_TRUE(Says(run, tutorial)) << tutorial;
  }
}

// The second level's route (assets/routes/Level2.txt), its first six steps: the player
// takes the bulldozer from its seat, rides it over the three land plots, is given it
// back once they are cleared, and walks on in the base scene.
TEST_F(SampleGameTest, TheBulldozerRouteClearsTheSecondLevelsPlotsAndThePlayerWalksOn) {
  std::ifstream file(std::string(GAME_ASSETS_DIR) + "/routes/Level2.txt");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  auto route = app::ParseRoute(text, error);
  ASSERT_TRUE(route) << error;
  ASSERT_GE(route->size(), 6u);
  route->resize(6);
  app::GameOptions options = Options(0);
  options.seconds = 12;
  options.nextLevel = true;
  options.route = *route;
  app::RunResult result = Run(options);
  auto summary = [&](const std::string& text) {
    return std::find(result.summary.begin(), result.summary.end(), text) != result.summary.end();
  };
  EXPECT_EQ(result.routePointsReached, route->size());
  EXPECT_TRUE(summary("Plots cleared: 3 of 3"));
  EXPECT_TRUE(summary("Device held: none"));
  EXPECT_TRUE(summary("Live camera: LevelCamera (Level2)"));
  EXPECT_TRUE(summary("Character: Builder, arms BuilderMesh in BuilderMaterial"));
  EXPECT_TRUE(summary("Customizations: Floor1Style Classic"));
  ASSERT_TRUE(result.playerEnd);
  EXPECT_NEAR(result.playerEnd->x, 6, 0.3);
  EXPECT_NEAR(result.playerEnd->z, 3, 0.3);
}

// The style route (assets/routes/Level1Style.txt): at the space beside the hotel the
// player taps the third option; the choice is stored, and the next run keeps it. The
// route ends in the base scene's wardrobe, which dresses the player's arms.
TEST_F(SampleGameTest, TheStyleRouteChoosesTheFirstFloorsStyleAndTheNextRunKeepsIt) {
  std::ifstream file(std::string(GAME_ASSETS_DIR) + "/routes/Level1Style.txt");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  auto route = app::ParseRoute(text, error);
  ASSERT_TRUE(route) << error;
  app::GameOptions options = Options(0);
  options.seconds = 25;
  options.route = *route;
  app::RunResult result = Run(options);
  EXPECT_EQ(result.routeStepsDone, route->size());
  EXPECT_NE(std::find(result.summary.begin(), result.summary.end(), "Customizations: Floor1Style Royal"),
            result.summary.end());
  EXPECT_NE(std::find(result.summary.begin(), result.summary.end(),
                      "Character: Builder, arms UniformMesh in UniformMaterial"),
            result.summary.end());
  app::RunResult next = Run(Options(30));
  EXPECT_NE(std::find(next.summary.begin(), next.summary.end(), "Customizations: Floor1Style Royal"),
            next.summary.end());
}

}  // namespace
