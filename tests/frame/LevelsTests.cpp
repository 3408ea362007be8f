// The level sequence: the stored level pair, raising the level, the level change frame
// by frame, the mapping of level numbers onto loop levels, and the repaired faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "LoadingFakes.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/RegisterTypes.h"
#include "frame/assets/AssetsManager.h"
#include "frame/levels/LevelsConfig.h"
#include "frame/levels/LevelsManager.h"
#include "frame/levels/LevelsManagerInstaller.h"
#include "frame/loading/LoadingManager.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManagerInstaller.h"

using namespace engine;
using frame::LevelData;
using frame::LevelsConfig;
using loading_fakes::FakeAssetsService;
using loading_fakes::FakeLoadingScreen;

namespace {

namespace fs = std::filesystem;

// The two installer entries of the start scene's managers list.
const char kLoadingInstaller[] = R"({
  "$type": "Implementations.Frame.LoadingManagerInstaller, Frame",
  "_loadingScreenContract": {
    "$type": "Implementations.Fundamentals.AddressableInstantiateContract[[Implementations.Frame.ILoadingScreen, Frame]], Fundamentals",
    "_assetReference": "Prefabs/LoadingScreen"
  }
})";
// Unlike the other installer, this one refers to a data asset, so its text can only be read with
// the reference resolver that Installer() sets up.
const char kLevelsInstaller[] = R"({
  "$type": "Implementations.Frame.LevelsManagerInstaller, Frame",
  "_levelsConfig": {"$asset": "Configs/LevelsConfig"}
})";
// Store() writes this file and Stored() reads it inside the test's own folder, so the name has to
// be the one the save manager opens when it runs with a default SavesConfig.
const char kSaveFile[] = "LevelsSavesAlias.save";

// The process id keeps test processes that run side by side apart, and the counter keeps the
// fixtures of one process apart: process 123 gets levels-tests-123-1, then levels-tests-123-2.
// Clearing the folder first removes saves left behind by an earlier process with the same id,
// which would otherwise turn a first start into a restored one.
fs::path MakeFolder() {
  static int counter = 0;
  fs::path folder =
      fs::temp_directory_path() / ("levels-tests-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Runs the real levels, loading, saves and events managers in a real world; just the screen and
// the asset service are fakes. A test optionally calls Store() to prepare the save, then Build(),
// then Settle() to let the first batch end. The container, and with it the manager pointers, stays
// empty until Build().
class Levels : public ::testing::Test {
 protected:
  // The suites derived from this fixture run this again in the same process, so registering the
  // types has to tolerate repetition.
  static void SetUpTestSuite() { frame::RegisterTypes(); }
  static WorldSettings Settings(const fs::path& folder) {
    WorldSettings s;
    s.assetsRoot = std::string(GAME_TEST_DATA_DIR) + "/assets";
    s.dataDir = folder;
    return s;
  }

  Levels() {
    service->screen = Ref<FakeLoadingScreen>(screen);
    assets->Construct(service);
  }
  // The body runs before the members are destroyed, so the container is disposed while the world
  // and the fakes still exist. The time scale is global and would stay at 0 for later tests after
  // the paused one; the folder goes last, when the managers are done with it.
  ~Levels() override {
    if (container) container->Dispose();
    Time::SetTimeScale(1);
    fs::remove_all(folder);
  }

  // Turns installer text into an object. A value of the form {"$asset": path} is resolved by
  // loading that asset through `files`, so the config comes from the sample assets on disk.
  std::shared_ptr<di::IInstaller> Installer(const char* text) {
    SerializeContext context;
    context.resolveRef = [this](const Json& value, const RefType&, Archive&) -> Trackable* {
      return &files.LoadReferenced(value.at("$asset").get<std::string>());
    };
    return FromJson<std::shared_ptr<di::IInstaller>>(ParseJson(text), context);
  }

  // The installer gets just a reference to this, so it is a member declared above the container
  // and lives longer than it.
  frame::SavesConfig savesConfig_;

  // The managers as the game scope builds them; `config` replaces the sample one.
  void Build(Ref<LevelsConfig> config = {}) {
    // The levels manager needs the saves, events, assets and loading services, so they are
    // registered in the same builder before it is built. The first batch is already running when
    // this returns; call Settle() before expecting any scene.
    di::ContainerBuilder builder;
    frame::SaveManagerInstaller saves;
    saves._savesConfig = Ref<frame::SavesConfig>(&savesConfig_);  // the sample one names higher layers' converters
    saves.Install(builder);
    fundamentals::EventsManagerInstaller().Install(builder);
    builder.RegisterInstance(assets);
    Installer(kLoadingInstaller)->Install(builder);
    auto levelsInstaller = Installer(kLevelsInstaller);
    // The cast is to a reference, so text that yields another installer type throws std::bad_cast
    // here rather than leaving the sample config in use unnoticed.
    if (config) dynamic_cast<frame::LevelsManagerInstaller&>(*levelsInstaller)._levelsConfig = config;
    levelsInstaller->Install(builder);
    container = builder.Build();
    levels = container->Resolve<frame::LevelsManager>();
    loading = container->Resolve<frame::LoadingManager>();
    events = container->Resolve<fundamentals::EventsManager>();
  }

  // The limit of 600 frames turns a batch that never ends into a failure instead of a hang. A
  // fatal assertion leaves just this helper, so the calling test still goes on after it.
  void Settle() {
    for (int i = 0; i < 600 && loading->IsLoading(); ++i) world.Step();
    ASSERT_FALSE(loading->IsLoading());
  }
  // Steps the world until the task ends, since tasks advance only with frames. Check the result
  // after this; a task still running after 600 frames fails the assertion here.
  template <class T>
  void Finish(Task<T>& task) {
    for (int i = 0; i < 600 && !task.IsDone(); ++i) world.Step();
    ASSERT_TRUE(task.IsDone());
  }

  // The stored pair as the save file holds it: the text under the key.
  void Store(const std::string& text) {
    Json table = Json::object();
    table["Levels"] = text;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a following Build() reads it.
    std::ofstream(folder / kSaveFile) << DumpJson(table);
  }
  // Parses twice: the file is a table whose "Levels" entry is itself a string of JSON.
  Json Stored() const {
    std::ifstream in(folder / kSaveFile);
    std::stringstream text;
    text << in.rdbuf();
    return ParseJson(ParseJson(text.str()).at("Levels").get<std::string>());
  }
  // The form in which the manager writes the pair: Pair(1, 3) is the typed object with the values
  // [1, 3]. A bare list such as [1, 3] is accepted on reading but does not equal it, which lets a
  // test tell a rewritten save from an untouched one.
  static Json Pair(int current, int available) {
    return ParseJson(R"({"$type": "List[[Int32]]", "$values": [)" + std::to_string(current) + ", " +
                     std::to_string(available) + "]}");
  }
  bool Loaded(const char* key) const { return world.FindScene(key) != nullptr; }
  // Drops the first entries of the journal, so a test can look at a level change without the steps
  // of the first batch.
  std::vector<loading_fakes::Step> StepsFrom(std::size_t first) const {
    return {screen->journal.begin() + static_cast<std::ptrdiff_t>(first), screen->journal.end()};
  }

  // The order of these members matters: the world's settings need the folder, and MakeScreen()
  // creates its object in the current world, so that world has to exist first.
  fs::path folder = MakeFolder();
  World world{Settings(folder)};
  DataFiles files{world};
  FakeLoadingScreen* screen = loading_fakes::MakeScreen();
  std::shared_ptr<FakeAssetsService> service = std::make_shared<FakeAssetsService>();
  std::shared_ptr<frame::AssetsManager> assets = std::make_shared<frame::AssetsManager>();
  std::shared_ptr<di::Container> container;
  std::shared_ptr<frame::LevelsManager> levels;
  std::shared_ptr<frame::LoadingManager> loading;
  std::shared_ptr<fundamentals::EventsManager> events;
};

TEST_F(Levels, AFirstStartStoresLevelOneAndLoadsTheBaseAndTheFirstLevelBehindTheScreen) {
  Build();
  EXPECT_EQ(levels->PreviousLevel(), 1);
  EXPECT_EQ(levels->CurrentLevel(), 1);
  EXPECT_EQ(levels->AvailableLevel(), 1);
  EXPECT_EQ(Stored(), Pair(1, 1));
  EXPECT_TRUE(loading->IsLoading());  // the container does not wait for the first batch

  Settle();
  // The base scenes and the first level are two loading operations of one batch, followed by the
  // frame delay, hence the same description twice.
  EXPECT_EQ(screen->Descriptions(),
            (std::vector<std::string>{"Loading level...", "Loading level...", "Loading..."}));
  EXPECT_EQ(screen->journal.back().endFrame - screen->journal.back().startFrame, 5);
  EXPECT_TRUE(Loaded("Scenes/Base"));
  EXPECT_TRUE(Loaded("Scenes/Level1"));
  EXPECT_NE(world.FindObject("Level1Ground"), nullptr);
  EXPECT_EQ(world.ActiveScene(), world.FindScene("Scenes/Level1"));
  EXPECT_EQ(screen->releases, 1);
}

// `text` is the raw value put under the key, and `repaired` says whether a warning about damage is
// expected.
struct StoredCase {
  const char* text;
  int current, available;
  bool repaired;
};

// Each repair keeps as much as it can. In [5, 3] the available level is below the current one and
// rises to 5; [0, 2] lifts the current level to 1 and keeps 2; [3] uses its number for both; [2,
// 4, 6] drops the third number.
TEST_F(Levels, TheStoredPairIsRestoredAndADamagedOneIsRepairedAndStored) {
  const StoredCase cases[] = {
      {"[4, 4]", 4, 4, false},  {R"({"$type": "List[[Int32]]", "$values": [3, 7]})", 3, 7, false},
      {"[3]", 3, 3, true},      {"[0, 2]", 1, 2, true},
      {"[-3, -1]", 1, 1, true}, {"[5, 3]", 5, 5, true},
      {"[2, 4, 6]", 2, 4, true}, {"[]", 1, 1, false},
      // Numbers far beyond any real level are damage, brought within the bound.
      {"[2147483647, 2147483647]", frame::LevelsManager::kMaxLevel, frame::LevelsManager::kMaxLevel, true},
      {"[1, 2147483647]", 1, frame::LevelsManager::kMaxLevel, true},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.text);
    Store(c.text);
    // Capturing starts before Build() because the pair is read, repaired and logged while the
    // container is being built.
    LogCapture log;
    Build();
    EXPECT_EQ(levels->PreviousLevel(), c.current);
    EXPECT_EQ(levels->CurrentLevel(), c.current);
    EXPECT_EQ(levels->AvailableLevel(), c.available);
    EXPECT_EQ(log.Contains(LogLevel::Warning, "is damaged"), c.repaired);
    // An empty list counts as no saved value: level 1 is stored without a warning. The intact rows
    // are not compared, since a bare [4, 4] may stay in the file as it was and would differ from
    // the typed form.
    if (c.repaired || std::string(c.text) == "[]") {
      EXPECT_EQ(Stored(), Pair(c.current, c.available));
    }
    Settle();
    // The cases share the world, the folder and the fakes; only the managers are made anew.
    // Settling first makes sure that no batch of the old managers is still using the screen when
    // the next ones start.
    container->Dispose();
    container.reset();
  }
}

// With [1, 3] the player is replaying an earlier level: the current level goes from 1 to 2 while
// the available one stays at 3. With [4, 4] the new level 5 passes the available one and pulls it
// along.
TEST_F(Levels, IncreaseLevelRaisesTheLevelAndStoresThePairWhateverTheAvailableOne) {
  const struct {
    const char* stored;
    int previous, current, available;
  } cases[] = {
      {"[4, 4]", 4, 5, 5},
      {"[1, 3]", 1, 2, 3},  // the available level does not grow, the pair changes all the same
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Store(c.stored);
    Build();
    Settle();
    int progressed = 0;
    levels->OnLevelProgressed += [&] { ++progressed; };

    EXPECT_TRUE(levels->IncreaseLevel());
    EXPECT_EQ(levels->PreviousLevel(), c.previous);
    EXPECT_EQ(levels->CurrentLevel(), c.current);
    EXPECT_EQ(levels->AvailableLevel(), c.available);
    EXPECT_EQ(progressed, 1);
    EXPECT_EQ(Stored(), Pair(c.current, c.available));
    container->Dispose();
    container.reset();
  }
}

TEST_F(Levels, TheLastLevelIsNotRaisedPastTheBound) {
  // The oversized pair is cut to the bound during Build(), so the manager starts exactly on its
  // last level.
  Store("[2147483647, 2147483647]");
  Build();
  Settle();
  // Opened only now, so the warning about the damaged pair is not in this log.
  LogCapture log;
  EXPECT_FALSE(levels->IncreaseLevel());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is the last one"));
  EXPECT_EQ(levels->CurrentLevel(), frame::LevelsManager::kMaxLevel);
  EXPECT_EQ(Stored(), Pair(frame::LevelsManager::kMaxLevel, frame::LevelsManager::kMaxLevel));
}

// Wraps a plain value in a task, because both returns of the lambda below must have the same type.
Task<bool> Answer(bool value) { co_return value; }

// Two requests for the next level in one frame: one change, one refusal.
class TwoRequests : public Levels, public ::testing::WithParamInterface<bool> {};

// The parameter picks the route: true goes through LoadNextLevel(), false raises the level and
// then loads it. Either way the first request takes level 1 to 2, and the second must not take it
// on to 3.
TEST_P(TwoRequests, InOneFrameChangeTheLevelOnceAndTheSecondIsRefused) {
  const bool throughNextLevel = GetParam();
  Build();
  Settle();
  int unloadingEvents = 0;
  events->Subscribe<fundamentals::LevelUnloadingEvent>(fundamentals::EventsManager::Action([&] { ++unloadingEvents; }));
  LogCapture log;

  auto request = [&] {
    if (throughNextLevel) return levels->LoadNextLevel();
    // The level flow's own steps.
    if (!levels->IncreaseLevel()) return Answer(false);
    return levels->LoadLevel(levels->CurrentLevel());
  };
  // No frame passes between the two requests, so the second arrives while the first has only
  // begun.
  auto first = request();
  auto second = request();
  EXPECT_TRUE(levels->IsChangingLevel());
  Finish(first);
  Finish(second);
  EXPECT_TRUE(first.Result());
  EXPECT_FALSE(second.Result());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused: a level change is under way"));
  EXPECT_FALSE(levels->IsChangingLevel());
  EXPECT_EQ(levels->CurrentLevel(), 2);
  EXPECT_EQ(Stored(), Pair(2, 2));
  EXPECT_EQ(unloadingEvents, 1);
  EXPECT_TRUE(Loaded("Scenes/Level2"));
  // This is the scene of level 3; finding it loaded would mean that the second request had gone
  // through too.
  EXPECT_FALSE(Loaded("Scenes/LoopLevel1"));
  EXPECT_FALSE(Loaded("Scenes/Level1"));

  // Once the change is over, the next one is accepted.
  auto third = request();
  Finish(third);
  EXPECT_TRUE(third.Result());
  EXPECT_EQ(levels->CurrentLevel(), 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, TwoRequests, ::testing::Bool());

TEST_F(Levels, TheLevelChangeRunsFrameByFrame) {
  Build();
  Settle();
  const std::size_t before = screen->journal.size();
  // A contract queued during the level gives the change something to revoke; without it the
  // revocation could not be observed.
  fundamentals::AddressableInstantiateContract<fundamentals::GameObjectInstance> used;
  assets->EnqueueContract(frame::ContractRef(&used));
  std::vector<std::int64_t> unloadingEvents;
  events->Subscribe<fundamentals::LevelUnloadingEvent>(
      fundamentals::EventsManager::Action([&] { unloadingEvents.push_back(Time::FrameCount()); }));
  bool levelOneGoneBeforeLoading = false;
  // The fake screen calls this before it starts the operation, so the old level has to be gone by
  // the time the loading step begins, not merely by the end of the batch.
  screen->onStart = [&](const std::string& description) {
    if (description == "Loading level...") levelOneGoneBeforeLoading = !Loaded("Scenes/Level1");
  };

  ASSERT_TRUE(levels->IncreaseLevel());
  const std::int64_t start = Time::FrameCount();
  // The call runs up to its first wait at once: the unloading event is raised in this very frame,
  // but contracts and scenes are still untouched, so listeners can still use them.
  auto change = levels->LoadLevel(levels->CurrentLevel());
  EXPECT_EQ(unloadingEvents, std::vector<std::int64_t>{start});
  EXPECT_TRUE(service->revoked.empty());
  EXPECT_FALSE(loading->IsLoading());

  world.Step();  // one frame later: the level's contracts go, the batch starts
  // The service records the address of the contract's interface part, which may differ from the
  // address of the whole object; the cast compares like with like.
  EXPECT_EQ(service->revoked, std::vector<const void*>{static_cast<fundamentals::IAssetsContract<>*>(&used)});
  EXPECT_TRUE(loading->IsLoading());

  Finish(change);
  EXPECT_TRUE(change.Result());
  EXPECT_FALSE(loading->IsLoading());
  auto steps = StepsFrom(before);
  // One unloading, one loading and the delay: the base scenes are not loaded a second time, and
  // they remain loaded through the change.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].description, "Unloading level...");
  EXPECT_EQ(steps[1].description, "Loading level...");
  EXPECT_EQ(steps[2].description, "Loading...");
  EXPECT_GT(steps[0].startFrame, start);
  EXPECT_EQ(steps[2].endFrame - steps[2].startFrame, 5);
  EXPECT_TRUE(levelOneGoneBeforeLoading);
  EXPECT_TRUE(Loaded("Scenes/Base"));
  EXPECT_TRUE(Loaded("Scenes/Level2"));
  EXPECT_EQ(unloadingEvents.size(), 1u);
}

// There is deliberately no Settle() here: the request comes while the first batch is still running
// and has to wait instead of being refused.
TEST_F(Levels, NextLevelWaitsForTheRunningBatchAndThenChangesTheLevel) {
  Build();
  auto next = levels->LoadNextLevel();
  Finish(next);
  EXPECT_TRUE(next.Result());
  EXPECT_EQ(levels->CurrentLevel(), 2);
  EXPECT_EQ(Stored(), Pair(2, 2));
  // Three steps of the first batch and three of the change. The fourth must start after the third
  // has ended, or the two batches would have overlapped.
  ASSERT_EQ(screen->journal.size(), 6u);
  EXPECT_GT(screen->journal[3].startFrame, screen->journal[2].endFrame);
  EXPECT_FALSE(Loaded("Scenes/Level1"));
  EXPECT_TRUE(Loaded("Scenes/Level2"));
  EXPECT_TRUE(Loaded("Scenes/Base"));
}

TEST_F(Levels, ALevelChangeFinishesWhileTheGameIsPaused) {
  Build();
  Settle();
  // Set only after the first batch has settled, so the level change alone runs at time scale 0. A
  // wait in scaled time anywhere on its path would never end.
  Time::SetTimeScale(0);
  auto next = levels->LoadNextLevel();
  Finish(next);
  EXPECT_TRUE(next.Result());
  EXPECT_TRUE(Loaded("Scenes/Level2"));
}

// ---------------------------------------------------------------- levels without data

class LevelsWithoutLoops : public Levels {
 protected:
  // Two basic levels and no loop levels, so level 3 and everything above it has no data. The
  // database key has to match the one Store() and Stored() use.
  LevelsWithoutLoops() {
    config->_levelsDatabaseKey = "Levels";
    config->_basicsLevelsDatas = {{1, files.LoadDataAsset<LevelData>("Configs/Levels/Level1")},
                                  {2, files.LoadDataAsset<LevelData>("Configs/Levels/Level2")}};
  }
  std::unique_ptr<LevelsConfig> config = std::make_unique<LevelsConfig>();
};

TEST_F(LevelsWithoutLoops, ALevelChangeWithoutDataDoesNothing) {
  // Starts on the highest level that has data, in the bare form, so a later rewrite of the save
  // would show.
  Store("[2, 2]");
  Build(Ref<LevelsConfig>(config.get()));
  Settle();
  fundamentals::AddressableInstantiateContract<fundamentals::GameObjectInstance> used;
  assets->EnqueueContract(frame::ContractRef(&used));
  int progressed = 0, unloadingEvents = 0;
  levels->OnLevelProgressed += [&] { ++progressed; };
  events->Subscribe<fundamentals::LevelUnloadingEvent>(fundamentals::EventsManager::Action([&] { ++unloadingEvents; }));

  LogCapture log;
  EXPECT_FALSE(levels->IncreaseLevel());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "level 3 has no level data"));
  EXPECT_EQ(levels->CurrentLevel(), 2);
  EXPECT_EQ(levels->AvailableLevel(), 2);
  EXPECT_EQ(progressed, 0);
  EXPECT_EQ(Stored(), ParseJson("[2, 2]"));  // as it was

  auto change = levels->LoadLevel(3);
  // Refused without a single frame passing. The assertion is fatal because the result is read
  // next.
  ASSERT_TRUE(change.IsDone());
  EXPECT_FALSE(change.Result());
  auto next = levels->LoadNextLevel();
  ASSERT_TRUE(next.IsDone());
  EXPECT_FALSE(next.Result());
  // An accepted change revokes contracts one frame after the call, so a few frames must pass
  // before their absence proves anything.
  world.StepFrames(3);
  EXPECT_EQ(unloadingEvents, 0);
  EXPECT_TRUE(service->revoked.empty());
  EXPECT_FALSE(loading->IsLoading());
  EXPECT_TRUE(Loaded("Scenes/Level2"));
}

// Only the current level is lowered. [3, 7] becomes 2 and 7: the available level is kept although
// it has no data either.
TEST_F(LevelsWithoutLoops, AStoredLevelWithoutDataIsRepairedToTheHighestLevelWithData) {
  const struct {
    const char* stored;
    int current, available;
  } cases[] = {
      {"[5, 5]", 2, 5},
      {"[3, 7]", 2, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Store(c.stored);
    LogCapture log;
    Build(Ref<LevelsConfig>(config.get()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no level data; level 2 is played instead"));
    EXPECT_EQ(levels->PreviousLevel(), c.current);
    EXPECT_EQ(levels->CurrentLevel(), c.current);
    EXPECT_EQ(levels->AvailableLevel(), c.available);
    EXPECT_EQ(Stored(), Pair(c.current, c.available));
    Settle();
    EXPECT_TRUE(Loaded("Scenes/Level2"));
    container->Dispose();
    container.reset();
  }
}

TEST_F(LevelsWithoutLoops, NoLevelWithDataIsAnError) {
  // Has to come before Build(), which picks the starting level from this config.
  config->_basicsLevelsDatas.clear();
  LogCapture log;
  Build(Ref<LevelsConfig>(config.get()));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no level has level data"));
  // Even with nothing to play, the manager must not stay in the loading state.
  Settle();
}

// ---------------------------------------------------------------- the loop mapping

struct MappingCase {
  // Basic levels are keyed 1 up to this number, without gaps.
  int basics;
  std::vector<int> loopKeys;  // loop level i is keyed loopKeys[i]
  std::vector<int> ids;
  std::vector<int> expected;  // the loop index for each id (-1: none; basic ids give -2)
};

TEST(LevelsMapping, EveryNumberBeyondTheBasicLevelsHasALoopLevelWhileAnyExists) {
  // Traced for 3 basic levels and loop keys 1 and 2: levels 4 to 8 fall on keys 1, 2, 3, 1, 2. Key
  // 3 has no loop level, so level 6 falls back by position to the first one, which gives 0, 1, 0,
  // 0, 1.
  const MappingCase cases[] = {
      // As many loop levels as basic ones: the cycle through them.
      {2, {1, 2}, {1, 2, 3, 4, 5, 6}, {-2, -2, 0, 1, 0, 1}},
      // Fewer: keys without a loop level fall back by position.
      {3, {1}, {4, 5, 6, 7}, {0, 0, 0, 0}},
      {3, {1, 2}, {4, 5, 6, 7, 8}, {0, 1, 0, 0, 1}},
      // More: the keys reached keep their level.
      {2, {1, 2, 3}, {3, 4, 5}, {0, 1, 0}},
      // Keys the numbers never reach.
      {2, {10, 20}, {3, 4, 5}, {0, 1, 0}},
      // No basic levels: the key is the number itself.
      {0, {1, 2}, {1, 2, 3, 4}, {0, 1, 0, 1}},
      // No loop levels: nothing beyond the basic levels; nothing below 1.
      {2, {}, {3, 7, 0, -1}, {-1, -1, -1, -1}},
      {2, {1}, {0, -1}, {-1, -1}},
  };
  for (const MappingCase& c : cases) {
    // These own the level data while the config only refers to it. Growing the vectors moves the
    // pointers, not the objects, so references taken earlier stay valid.
    std::vector<std::unique_ptr<LevelData>> basics, loops;
    LevelsConfig config;
    for (int i = 1; i <= c.basics; ++i)
      config._basicsLevelsDatas[i] = Ref<LevelData>(basics.emplace_back(std::make_unique<LevelData>()).get());
    for (int key : c.loopKeys)
      config._loopsLevelsDatas[key] = Ref<LevelData>(loops.emplace_back(std::make_unique<LevelData>()).get());
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "basics " << c.basics << ", level " << c.ids[i]);
      Ref<LevelData> found = config.GetLevelData(c.ids[i]);
      // Basic levels count from 1 and the vector from 0, so level 2 must be the very object at
      // index 1.
      if (c.expected[i] == -2) {
        EXPECT_EQ(found.Get(), basics[static_cast<std::size_t>(c.ids[i] - 1)].get());
      } else if (c.expected[i] == -1) {
        EXPECT_FALSE(found);
      } else {
        EXPECT_EQ(found.Get(), loops[static_cast<std::size_t>(c.expected[i])].get());
      }
    }
  }
}

TEST(LevelsMapping, TheSampleConfigurationPlaysItsLoopLevelForEveryLaterLevel) {
  frame::RegisterTypes();
  World world{[] {
    WorldSettings s;
    s.assetsRoot = std::string(GAME_TEST_DATA_DIR) + "/assets";
    return s;
  }()};
  DataFiles files{world};
  Ref<LevelsConfig> config = files.LoadDataAsset<LevelsConfig>("Configs/LevelsConfig");
  EXPECT_EQ(config->LevelsDatabaseKey(), "Levels");
  EXPECT_EQ(config->BasicsLevelsCount(), 2);
  EXPECT_EQ(config->LoopsLevelsCount(), 1);
  ASSERT_EQ(config->BaseLevels().size(), 1u);
  // The base scene must not be unloadable, as the level scenes come and go on top of it.
  EXPECT_FALSE(config->BaseLevels()[0]->LoadingParameters().at(0).IsUnloadable());
  EXPECT_EQ(config->GetLevelData(2)->Name(), "Level 2");
  // With 2 basic levels and a single loop level, levels 3, 5 and 7 fall on its key and 4 and 6
  // have to fall back to it.
  for (int id = 3; id <= 7; ++id) EXPECT_EQ(config->GetLevelData(id)->Name(), "Loop level 1") << id;
}

}  // namespace
