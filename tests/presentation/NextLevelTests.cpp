// The step to the next level through the player's behaviour: the screen shown in the
// area and hidden outside it, the press in order, a press without a next level, and
// two level changes in a row with the behaviour that outlives both levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/ContainerAttributes.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/Canvas.h"
#include "gameplay/levels/NextLevel.h"
#include "presentation/RegisterTypes.h"
#include "presentation/audio/AudioManager.h"
#include "presentation/screens/UiManagerInstaller.h"
#include "presentation/world/NextLevelBehaviour.h"
#include "tests/gameplay/LevelTestSupport.h"

namespace {

using engine::GameObject;
using engine::Ref;
using namespace gameplay::testing;
using presentation::NextLevelBehaviour;
using presentation::NextLevelScreen;

class NextLevel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { presentation::RegisterTypes(); }

  explicit NextLevel(int levels = 3)
      : world("next-level", levels, [this](engine::di::ContainerBuilder& builder) {
          uiConfig.SetContract(typeid(NextLevelScreen),
                               std::make_shared<presentation::UiConfig::Contract>(
                                   fundamentals::ComponentReference<presentation::UiElement>("Prefabs/NextLevelScreen")));
          presentation::UiManagerInstaller ui;
          ui._uiConfig = Ref<presentation::UiConfig>(&uiConfig);
          ui.Install(builder);
          presentation::AudioManagerInstaller().Install(builder);
        }) {
    world.Settle();
    GameObject* screens = world.level->Make("Screens");
    screens->AddComponent<engine::ui::Canvas>();
    screens->AddComponent<presentation::UiContainer>()->SetLayerOrder(1);
    world.level->Activate(*screens);
    // The player's, made once for the run.
    behaviour = std::make_shared<NextLevelBehaviour>();
    world.level->scope->Inject(*behaviour);
    GameObject* area = world.level->Make("NextLevelArea");
    space = area->AddComponent<gameplay::NextLevelSpace>();
    area->SetActive(true);
    world.level->events->Subscribe<fundamentals::LevelUnloadingEvent>(fundamentals::EventsManager::Action([this] {
      calls.push_back(std::string("unloading") + (behaviour->Screen() ? ", screen held" : ""));
    }));
    world.levels->OnLevelProgressed.Subscribe(
        [this] { calls.push_back("raised to " + std::to_string(world.levels->CurrentLevel())); });
  }

  // A level as its scene makes it: the controller, a discovery saved, a temporary
  // container holding a stack.
  gameplay::LevelController& EnterLevel() {
    gameplay::LevelController& controller = world.Controller();
    world.level->saves->SaveKeyValue<frame::GameplaySavesAlias>("discoveredObjects", std::vector<std::string>{"a"});
    site = &world.level->Container("Site");
    site->AddAttribute<StaticsTag, economy::TempStatusAttribute>();
    site->AddItem("Bricks", 3, true);
    return controller;
  }
  NextLevelScreen* ShowScreen() {
    behaviour->Interplay(*space);
    world.level->StepUntil([this] { return static_cast<bool>(behaviour->Screen()); }, 30);
    return behaviour->Screen().Get();
  }
  bool GameplaySaved() const { return std::filesystem::exists(world.folder.path() / "GameplaySavesAlias.save"); }

  presentation::UiConfig uiConfig;  // before the world, whose scope takes it
  HotelWorld world;
  std::shared_ptr<NextLevelBehaviour> behaviour;
  gameplay::NextLevelSpace* space = nullptr;
  economy::MonoItemsContainer* site = nullptr;
  std::vector<std::string> calls;
};

TEST_F(NextLevel, EnteringTheAreaShowsANewScreenAndLeavingItHidesIt) {
  EnterLevel();
  NextLevelScreen* screen = ShowScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->Container());
  behaviour->Break(*space);
  EXPECT_FALSE(behaviour->Screen());
  EXPECT_FALSE(screen->Container());
  ASSERT_NE(ShowScreen(), nullptr);
  EXPECT_TRUE(behaviour->Screen()->Container());
  EXPECT_TRUE(calls.empty());
}

// Left before the first screen came (it is made, not pooled): it is not left open.
TEST_F(NextLevel, LeavingTheAreaBeforeTheScreenComesLeavesNoScreenOpen) {
  EnterLevel();
  auto ui = world.level->scope->Resolve<presentation::UiManager>();
  behaviour->Interplay(*space);
  behaviour->Break(*space);
  world.Step(10);
  EXPECT_FALSE(behaviour->Screen());
  EXPECT_FALSE(ui->ContainsUiElement<NextLevelScreen>());
  ASSERT_NE(ShowScreen(), nullptr) << "entering again shows one";
}

TEST_F(NextLevel, ThePressRaisesTheLevelCleansItsSavesReportsAndUnloadsInThatOrder) {
  gameplay::LevelController& first = EnterLevel();
  engine::AnalyticsCapture capture;
  engine::Analytics::SetSink({[this](int level) { calls.push_back("started " + std::to_string(level)); },
                              [this] {
                                calls.push_back(std::string("completed") + (GameplaySaved() ? ", saves kept" : "") +
                                                (site->GetItemAmount("Bricks") ? ", temp kept" : ""));
                              }});
  NextLevelScreen* screen = ShowScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"started 1"});
  calls.clear();
  screen->HandleButtonClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"raised to 2", "completed", "unloading"}));
  EXPECT_FALSE(screen->Container()) << "hidden within the press";
  EXPECT_FALSE(behaviour->Screen());

  // The scene of level 2 comes while the batch runs; its start is reported once it ends.
  engine::Object::Destroy(&first.GetGameObject());
  world.Step(2);
  ASSERT_TRUE(world.level->loading->IsLoading());
  EnterLevel();
  world.Settle();
  world.Step();
  EXPECT_EQ(calls.back(), "started 2");

  // The behaviour follows the new level's controller: the second change cleans too.
  calls.clear();
  ASSERT_TRUE(GameplaySaved());
  ShowScreen()->HandleButtonClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"raised to 3", "completed", "unloading"}));
  EXPECT_EQ(world.levels->CurrentLevel(), 3);
}

// Without data for a next level the press changes nothing: the level's saves stay.
TEST_F(NextLevel, APressWithoutANextLevelKeepsTheLevelAndItsSaves) {
  engine::AnalyticsCapture capture;
  ASSERT_TRUE(world.levels->IncreaseLevel());
  ASSERT_TRUE(world.levels->IncreaseLevel());
  calls.clear();
  EnterLevel();
  ShowScreen()->HandleButtonClick();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(capture.Calls(), std::vector<std::string>{"started 3"});
  EXPECT_EQ(world.levels->CurrentLevel(), 3);
  EXPECT_TRUE(GameplaySaved());
  EXPECT_EQ(site->GetItemAmount("Bricks"), 3);
  EXPECT_TRUE(behaviour->Screen()) << "the screen stays";
}

}  // namespace
