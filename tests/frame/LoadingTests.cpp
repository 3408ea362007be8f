// Loading operations and the loading manager: batch order behind the screen, the
// IsLoading window, the frame delay, unloading, progress, and failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoadingFakes.h"
#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/RegisterTypes.h"
#include "frame/assets/AssetsManager.h"
#include "frame/levels/LevelData.h"
#include "frame/loading/LoadingManager.h"
#include "frame/loading/LoadingOperations.h"

using namespace engine;
using frame::LevelData;
using frame::LevelLoadingParameters;
using loading_fakes::FakeAssetsService;
using loading_fakes::FakeLoadingScreen;

namespace {

constexpr auto kAdditive = LoadSceneMode::Additive;

// Drives a loading manager set up by hand, without a container, on levels made in code. Only the
// screen and the asset service are fakes, so scenes really load into the world.
class Loading : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { frame::RegisterTypes(); }
  static WorldSettings Settings() {
    WorldSettings s;
    s.assetsRoot = std::string(GAME_TEST_DATA_DIR) + "/assets";
    return s;
  }

  // Does by hand the wiring a container would do: the service goes into the assets manager first,
  // then the contract and the assets manager go into the loading manager.
  Loading() {
    service->screen = Ref<FakeLoadingScreen>(screen);
    assets->Construct(service);
    using ContractParameter = engine::di::Named<"loadingScreenContract", std::shared_ptr<frame::LoadingScreenContract>>;
    manager.Construct(ContractParameter(contract), assets);
    manager.OnLoadingComplate += [this] { ++completions; };
  }
  // The time scale is global, so a test that stops time must not leave it stopped for the next
  // one.
  ~Loading() override { Time::SetTimeScale(1); }

  // A level made in code; records are (scene key, active, unloadable), loaded additively.
  struct Scene_ {
    const char* key;
    bool active;
    bool unloadable;
  };
  // The fixture owns the levels through pointers, so the returned reference stays valid when more
  // levels are added.
  Ref<LevelData> MakeLevel(std::vector<Scene_> scenes) {
    auto& level = levels.emplace_back(std::make_unique<LevelData>());
    for (const Scene_& s : scenes)
      level->_loadingParameters.emplace_back(AssetReference(s.key), kAdditive, s.active, s.unloadable);
    return Ref<LevelData>(level.get());
  }
  // Unlike its counterpart in the level tests, this asserts nothing: a task that is still running
  // after the limit has to be caught by the caller through IsDone().
  template <class T>
  void Finish(Task<T>& task, int frames = 600) {
    for (int i = 0; i < frames && !task.IsDone(); ++i) world.Step();
  }
  bool Loaded(const char* key) const { return world.FindScene(key) != nullptr; }

  // Comes before the screen, which is created in the current world and needs it to exist.
  World world{Settings()};
  DataFiles files{world};
  FakeLoadingScreen* screen = loading_fakes::MakeScreen();
  std::shared_ptr<FakeAssetsService> service = std::make_shared<FakeAssetsService>();
  std::shared_ptr<frame::AssetsManager> assets = std::make_shared<frame::AssetsManager>();
  // The fake service ignores which contract it is asked for and hands out its own screen.
  std::shared_ptr<frame::LoadingScreenContract> contract = std::make_shared<frame::LoadingScreenContract>(
      fundamentals::ComponentReference<frame::ILoadingScreen>("Prefabs/LoadingScreen"));
  std::vector<std::unique_ptr<LevelData>> levels;
  frame::LoadingManager manager;
  int completions = 0;
};

TEST_F(Loading, TheBatchRunsInOrderBehindTheScreenAndStaysLoadingUntilTheScreenEnds) {
  Ref<LevelData> first = MakeLevel({{"Scenes/Level1", true, true}});
  Ref<LevelData> second = MakeLevel({{"Scenes/Level2", true, true}});
  // Puts the first level in place for the batch under test. It goes through the screen as well,
  // which is why the releases, requests and completions further down are 2, not 1.
  auto warmUp = manager.Load(true, {std::make_shared<frame::LevelLoadingOperation>(first)});
  Finish(warmUp);
  ASSERT_TRUE(Loaded("Scenes/Level1"));
  // Clears only the steps; the counters keep running.
  screen->journal.clear();

  // Asked when the screen's last wait is over but its task has not yet returned. The manager must
  // still report loading then, or a new batch could start behind a screen that is still up.
  screen->probe = [this] { return manager.IsLoading(); };
  auto batch = manager.Load(true, {std::make_shared<frame::LevelUnloadingOperation>(first),
                                   std::make_shared<frame::LevelLoadingOperation>(second),
                                   std::make_shared<frame::DelayFramesOperation>(5)});
  EXPECT_TRUE(manager.IsLoading());
  EXPECT_FALSE(batch.IsDone());
  Finish(batch);
  ASSERT_TRUE(batch.IsDone());
  EXPECT_TRUE(batch.Result());

  EXPECT_EQ(screen->Descriptions(),
            (std::vector<std::string>{"Unloading level...", "Loading level...", "Loading..."}));
  // An operation reports 0.15 as soon as it starts and ends on exactly 1, so a progress bar never
  // stays short of full.
  for (const auto& step : screen->journal) {
    ASSERT_FALSE(step.reports.empty()) << step.description;
    EXPECT_FLOAT_EQ(step.reports.front(), 0.15f) << step.description;
    EXPECT_FLOAT_EQ(step.reports.back(), 1.0f) << step.description;
  }
  // Strictly one after another, each after the screen's wait for the previous one.
  for (std::size_t i = 1; i < screen->journal.size(); ++i)
    EXPECT_GT(screen->journal[i].startFrame, screen->journal[i - 1].endFrame);
  EXPECT_TRUE(screen->probedAtEnd);
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(screen->releases, 2);
  EXPECT_EQ(service->requests, 2);
  EXPECT_FALSE(Loaded("Scenes/Level1"));
  EXPECT_TRUE(Loaded("Scenes/Level2"));
  EXPECT_EQ(world.ActiveScene(), world.FindScene("Scenes/Level2"));
}

TEST_F(Loading, DelayFramesCompletesFiveFrameUpdatesAfterItStarts) {
  std::vector<float> reports;
  frame::DelayFramesOperation delay(5);
  EXPECT_EQ(delay.Description(), "Loading...");
  auto task = delay.Load([&](float p) { reports.push_back(p); });
  // The first report arrives during the call itself, before any frame has passed.
  EXPECT_EQ(reports, std::vector<float>{0.15f});
  // Four frames are one too few and the fifth completes it, which pins the count from both sides.
  world.StepFrames(4);
  EXPECT_FALSE(task.IsDone());
  world.Step();
  ASSERT_TRUE(task.IsDone());
  EXPECT_TRUE(task.Result());
  EXPECT_EQ(reports, (std::vector<float>{0.15f, 1.0f}));
}

TEST_F(Loading, UnloadingLeavesTheScenesThatAreNotUnloadable) {
  Ref<LevelData> level = MakeLevel({{"Scenes/Base", false, false}, {"Scenes/Level1", true, true}});
  // Holds nothing that may be unloaded; the operation must still succeed and report its start and
  // end.
  Ref<LevelData> kept = MakeLevel({{"Scenes/Base", false, false}});
  // The empty receiver means that nobody listens to the progress, and the operation has to cope
  // with that.
  auto load = frame::LevelLoadingOperation(level).Load({});
  Finish(load);
  ASSERT_TRUE(Loaded("Scenes/Base") && Loaded("Scenes/Level1"));

  std::vector<float> reports;
  auto keep = frame::LevelUnloadingOperation(kept).Load([&](float p) { reports.push_back(p); });
  Finish(keep);
  EXPECT_TRUE(keep.Result());
  EXPECT_EQ(reports, (std::vector<float>{0.15f, 1.0f}));
  EXPECT_TRUE(Loaded("Scenes/Base"));

  // The same level that was loaded above: its unloadable scene goes while the base scene beside it
  // stays.
  auto unload = frame::LevelUnloadingOperation(level).Load({});
  Finish(unload);
  EXPECT_TRUE(Loaded("Scenes/Base"));
  EXPECT_FALSE(Loaded("Scenes/Level1"));
}

TEST_F(Loading, ProgressOfALevelOfThreeScenesStaysWithinOneAndActivatesTheMarkedScene) {
  // The scene to activate is the middle one, so neither the first nor the last scene loaded can
  // pass by accident.
  Ref<LevelData> level = MakeLevel(
      {{"Scenes/Level1", false, true}, {"Scenes/Level2", true, true}, {"Scenes/LoopLevel1", false, true}});
  std::vector<float> reports;
  auto task = frame::LevelLoadingOperation(level).Load([&](float p) { reports.push_back(p); });
  Finish(task);
  ASSERT_TRUE(task.IsDone());
  ASSERT_EQ(reports.size(), 5u);
  // Loading covers the span from 0.15 to 0.85, shared equally by the scenes: a third of 0.7 is
  // about 0.233, giving roughly 0.383, 0.617 and 0.85. The final 1 comes when the operation is
  // complete.
  const std::vector<float> expected{0.15f, 0.15f + 0.7f / 3, 0.15f + 1.4f / 3, 0.85f, 1.0f};
  for (std::size_t i = 0; i < reports.size(); ++i) EXPECT_NEAR(reports[i], expected[i], 1e-6) << i;
  EXPECT_EQ(world.ActiveScene(), world.FindScene("Scenes/Level2"));
}

TEST_F(Loading, ALoadedSceneBecomesTheActiveOneInTheFrameAfterItsLoadCompletes) {
  Ref<LevelData> level = MakeLevel({{"Scenes/Level1", false, true}, {"Scenes/Level2", true, true}});
  auto task = frame::LevelLoadingOperation(level).Load({});
  // Both hold the first frame in which the state was seen, with -1 for never. Stepping one frame
  // at a time is what makes the difference of 1 measurable.
  std::int64_t loaded = -1, active = -1;
  for (int i = 0; i < 60 && !task.IsDone(); ++i) {
    world.Step();
    engine::Scene* scene = world.FindScene("Scenes/Level2");
    if (scene && loaded < 0) loaded = Time::FrameCount();
    if (scene && active < 0 && world.ActiveScene() == scene) active = Time::FrameCount();
  }
  ASSERT_TRUE(task.IsDone());
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(active - loaded, 1);
}

// A scene that cannot be loaded ends the batch, with or without the screen.
class LoadingFailure : public Loading, public ::testing::WithParamInterface<bool> {};

// The failure reaches the caller as a false result and a logged error, not as an exception, and
// completion is still announced once so that listeners do not wait for ever.
TEST_P(LoadingFailure, EndsTheBatchReleasesTheScreenAndStopsLoading) {
  const bool withScreen = GetParam();
  Ref<LevelData> broken = MakeLevel({{"Scenes/Missing", true, true}});
  bool delayRan = false;
  // Notes whether it was started at all. It is queued behind the broken level, so it must never
  // run.
  struct Probe : frame::ILoadingOperation {
    bool* ran;
    std::string text = "Probe";
    const std::string& Description() const override { return text; }
    Task<bool> Load(frame::ProgressReceiver) override {
      *ran = true;
      co_return true;
    }
  };
  auto after = std::make_shared<Probe>();
  after->ran = &delayRan;

  LogCapture log;
  auto batch = manager.Load(withScreen, {std::make_shared<frame::LevelLoadingOperation>(broken), after});
  Finish(batch);
  ASSERT_TRUE(batch.IsDone());
  EXPECT_FALSE(batch.Result());
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Loading failed"));
  EXPECT_FALSE(delayRan);
  // Without a screen none was obtained, so there is none to release.
  EXPECT_EQ(screen->releases, withScreen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(ScreenOrNot, LoadingFailure, ::testing::Bool());

TEST_F(Loading, AScreenThatCannotBeObtainedIsLoggedAndTheBatchRunsWithoutIt) {
  // The service now throws one frame after it is asked, so the manager is already loading when the
  // failure arrives.
  service->fail = true;
  std::vector<std::int64_t> frames;
  // Finishes without waiting, so the gap between two stamps comes from the manager alone.
  struct Stamp : frame::ILoadingOperation {
    std::vector<std::int64_t>* frames;
    std::string text = "Stamp";
    const std::string& Description() const override { return text; }
    Task<bool> Load(frame::ProgressReceiver onProgress) override {
      frames->push_back(Time::FrameCount());
      onProgress(1);
      co_return true;
    }
  };
  auto a = std::make_shared<Stamp>(), b = std::make_shared<Stamp>();
  a->frames = b->frames = &frames;

  LogCapture log;
  // The empty entry in the middle must be skipped, and it takes no frame of its own: the two
  // stamps are still just one frame apart.
  auto batch = manager.Load(true, {a, nullptr, b});
  EXPECT_TRUE(manager.IsLoading());
  Finish(batch);
  EXPECT_TRUE(batch.Result());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the loading screen could not be obtained"));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);  // one frame apart
  EXPECT_TRUE(screen->journal.empty());
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_EQ(completions, 1);
}

TEST_F(Loading, FollowingASceneLoadIgnoresTheTimeScale) {
  Time::SetTimeScale(0);
  // Follows a scene load that has already been started rather than starting one itself; the name
  // passed in is used for the description.
  frame::SceneLoadingOperation follow(Addressables::LoadSceneAsync("Scenes/Level1", kAdditive), "Level1");
  EXPECT_EQ(follow.Description(), "Level1 loading...");
  std::vector<float> reports;
  auto task = follow.Load([&](float p) { reports.push_back(p); });
  // A limit of 10 frames is enough for this load, and with time stopped a wait in scaled time
  // would run into it.
  Finish(task, 10);
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(reports, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_TRUE(Loaded("Scenes/Level1"));
}

}  // namespace
