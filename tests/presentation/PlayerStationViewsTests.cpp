// What the player's stations show: the upgrades screen at the upgrades table (on the
// sample screen template) and the pop-ups of received items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/upgrades/Upgrades.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AssetsService.h"
#include "presentation/RegisterTypes.h"
#include "presentation/screens/UiContainer.h"
#include "presentation/world/PlayerStationViews.h"
#include "tests/economy/EconomyTestSupport.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

namespace {

using namespace economy;
using namespace economy::testing;
using engine::GameObject;
using engine::Ref;
using presentation::PlayerUpgradesScreen;
using presentation::ShowPlayerUpgradesBehaviour;

// The market with two-level ladders (the second level priced 20 and adding 0.5
// speed, 2 capacity, 0.25 building speed), the asset pipeline (what it makes is
// injected), the screen manager over the sample screen configuration and one screen
// container.
class Stations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { presentation::RegisterTypes(); }

  Stations() {
    Ladder("MovementSpeed", std::make_shared<units::MovementSpeedAttribute>(0.5f, 0.0f, 0.0f));
    Ladder("Capacity", std::make_shared<fundamentals::CapacityAttribute>(2, 0, 2));
    Ladder("BuildingSpeed", std::make_shared<units::BuildingSpeedMultiplier>(0.25f, 0.0f, 0.0f));
    run = std::make_unique<MarketRun>(folder, configs);
    files = std::make_unique<engine::DataFiles>(run->World());
    run->Container("PlayerMoney", "Money", 100);
    auto provider = std::make_shared<frame::AddressableInstantiateProvider>();
    provider->Construct(*run->scope);
    assets = std::make_shared<frame::AssetsManager>();
    assets->Construct(std::make_shared<frame::AssetsService>(std::vector<std::shared_ptr<frame::IAssetsProvider>>{provider}));
    ui = std::make_shared<presentation::UiManager>();
    ui->Construct(engine::di::Named<"uiConfig", Ref<presentation::UiConfig>>(
                      files->LoadDataAsset<presentation::UiConfig>("Configs/UiConfig")),
                  assets);
    ui->OnUiElementDisplayed.Subscribe([this](presentation::UiElement&) { ++displayed; });
    GameObject* layer = GameObject::Create("ScreenContainer");
    layer->SetActive(false);
    layer->AddComponent<presentation::UiContainer>()->SetLayerOrder(1);
    layer->GetComponent<presentation::UiContainer>()->Construct(ui);
    layer->SetActive(true);

    player = GameObject::Create("Player")->AddComponent<units::Unit>();
    player->AddAttribute<CharacteristicsTag, units::MovementSpeedAttribute>(
        nullptr, std::make_shared<units::MovementSpeedAttribute>(5.0f, 0.0f, 0.0f));
    player->AddAttribute<CharacteristicsTag, units::BuildingSpeedMultiplier>(
        nullptr, std::make_shared<units::BuildingSpeedMultiplier>(1.0f, 0.0f, 0.0f));
    backpack = &run->Container("Backpack", {}, 0, 10);
    behaviour = std::make_shared<ShowPlayerUpgradesBehaviour>();
    behaviour->_playerAttributable = Ref<fundamentals::IAttributable>(player);
    behaviour->_backpackAttributable = Ref<fundamentals::IAttributable>(backpack);
    behaviour->Construct(ui);
    table = GameObject::Create("Table")->AddComponent<UpgradesTable>();
  }
  ~Stations() override {
    behaviour.reset();
    files.reset();
    run.reset();
  }

  void Ladder(const std::string& key, fundamentals::AttributePtr added) {
    for (int number : {1, 2}) {
      auto level = std::make_unique<UpgradeData>();
      level->AddAttribute<StaticsTag, fundamentals::IdAttribute>(
          nullptr, std::make_shared<fundamentals::IdAttribute>(key + std::to_string(number)));
      if (number == 2) {
        level->AddAttribute<StaticsTag, PriceAttribute>(
            nullptr, std::make_shared<PriceAttribute>(std::make_shared<ItemPrice>("PlayerMoney", "Money", 20)));
        level->AddAttribute<CharacteristicsTag, fundamentals::IAttribute>(nullptr, added);
      }
      configs.upgrades._upgradeDatas[key].emplace_back(level.get());
      levels.push_back(std::move(level));
    }
    configs.upgrades._startingUpgrades[key] = key + "1";
  }

  void Step(int frames = 1) { run->World().StepFrames(frames); }
  // The screen's label of that name.
  std::string Label(const std::string& name) {
    GameObject* object = run->World().FindObject(name);
    auto* label = object ? object->GetComponent<engine::ui::TextLabel>() : nullptr;
    return label ? label->Text() : "(none)";
  }

  DataFolder folder{"stations"};
  MarketConfigs configs;
  std::vector<std::unique_ptr<UpgradeData>> levels;
  std::unique_ptr<MarketRun> run;
  std::unique_ptr<engine::DataFiles> files;
  std::shared_ptr<frame::AssetsManager> assets;
  std::shared_ptr<presentation::UiManager> ui;
  units::Unit* player;
  MonoItemsContainer* backpack;
  std::shared_ptr<ShowPlayerUpgradesBehaviour> behaviour;
  UpgradesTable* table;
  int displayed = 0;
};

// A continuous provider meets the table every frame: one screen is shown and held,
// initialized with the player and its backpack; leaving the table hides it, and the
// next visit shows it again (from the pool).
TEST_F(Stations, TheTableShowsOneScreenWhileThePlayerStaysAndLeavingHidesIt) {
  behaviour->Interplay(*GameObject::Create("Other")->AddComponent<GameObjectSpace>());
  Step(5);
  EXPECT_EQ(displayed, 0) << "not a table";
  for (int frame = 0; frame < 10; ++frame) {
    behaviour->Interplay(*table);
    Step();
  }
  EXPECT_EQ(displayed, 1);
  Ref<PlayerUpgradesScreen> screen(behaviour->Screen());
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->GetGameObject().ActiveInHierarchy());
  // The sample template: the next level's name, number and values.
  EXPECT_EQ(Label("Next"), "5.5");
  EXPECT_EQ(run->World().FindObject("BuildingSpeedView")->GetTransform().Find("Next")
                ->GetGameObject().GetComponent<engine::ui::TextLabel>()->Text(),
            "x1.25");

  behaviour->Break(*table);
  EXPECT_EQ(behaviour->Screen(), nullptr);
  EXPECT_FALSE(screen->GetGameObject().ActiveInHierarchy());
  behaviour->Interplay(*table);
  Step(5);
  EXPECT_EQ(displayed, 2);
  EXPECT_EQ(behaviour->Screen(), screen.Get()) << "taken from the pool again";
}

// The player walks past the table before the screen has come: it is hidden as it
// arrives, and the next visit shows it.
TEST_F(Stations, AScreenArrivingAfterThePlayerLeftTheTableIsHidden) {
  Ref<presentation::UiElement> arrived;
  ui->OnUiElementDisplayed.Subscribe([&](presentation::UiElement& element) { arrived = Ref<presentation::UiElement>(&element); });
  behaviour->Interplay(*table);
  ASSERT_TRUE(behaviour->IsSpawningScreen());
  behaviour->Break(*table);
  Step(5);
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(arrived->GetGameObject().ActiveInHierarchy());
  EXPECT_EQ(behaviour->Screen(), nullptr);
  EXPECT_FALSE(behaviour->IsSpawningScreen());
  behaviour->Interplay(*table);
  Step(5);
  ASSERT_NE(behaviour->Screen(), nullptr);
  EXPECT_TRUE(behaviour->Screen()->GetGameObject().ActiveInHierarchy());
}

// The close button hides the screen once, without its hide animation; the player
// still at the table does not get it back until it comes again.
TEST_F(Stations, TheCloseButtonHidesTheScreenOnce) {
  behaviour->Interplay(*table);
  Step(5);
  Ref<PlayerUpgradesScreen> screen(behaviour->Screen());
  ASSERT_TRUE(screen);
  int hides = 0;
  screen->OnHide.Subscribe([&] { ++hides; });
  GameObject* close = run->World().FindObject("CloseUpgrades");
  ASSERT_NE(close, nullptr);
  close->GetComponent<presentation::Button>()->OnPointerClick.Raise();
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(behaviour->Screen(), nullptr);
  EXPECT_FALSE(screen->GetGameObject().ActiveInHierarchy());
  close->GetComponent<presentation::Button>()->OnPointerClick.Raise();
  behaviour->Break(*table);
  EXPECT_EQ(hides, 1);
}

// A buy button of the sample screen buys the level; the player changes once the
// handlers apply it (here, by hand: no handler is on this player).
TEST_F(Stations, TheSampleScreensBuyButtonBuysALevel) {
  behaviour->Interplay(*table);
  Step(5);
  GameObject* buy = run->World().FindObject("BuyMovementSpeed");
  ASSERT_NE(buy, nullptr);
  buy->GetComponent<presentation::Button>()->OnPointerClick.Raise();
  EXPECT_EQ(run->upgrades->CurrentId("MovementSpeed"), "MovementSpeed2");
  EXPECT_EQ(run->inventory->GetItemContainer("PlayerMoney")->GetItemAmount("Money"), 80);
}

// ---------------------------------------------------------------- pop-ups

TEST_F(Stations, EachReceiptOfAWatchedReceiverPopsUpWithinTheSpreadOutOfItsParent) {
  run->World().SetActiveScene(run->World().CreateScene("Level"));
  MonoItemsContainer& wallet = run->Container("Wallet");
  MonoItemsContainer& other = run->Container("Other");
  GameObject* object = GameObject::Create("Visualizer");
  object->SetActive(false);
  auto* anchor = GameObject::Create("Head", &object->GetTransform());
  anchor->GetTransform().SetPosition({1, 2, 3});
  auto* visualizer = object->AddComponent<presentation::ReceivedItemsVisualizer>();
  visualizer->_receivers = {Ref<IItemReceiver>(&wallet)};
  visualizer->_resourcesViewContract = std::make_shared<presentation::ReceivedItemsVisualizer::ViewContract>(
      fundamentals::ComponentReference<presentation::ReceivedItemView>("Prefabs/ReceivedItemPopup"),
      Ref<engine::Transform>(&anchor->GetTransform()));
  visualizer->_spawnPoint = Ref<engine::Transform>(&anchor->GetTransform());
  visualizer->_spread = 0.5f;
  visualizer->Construct(assets, run->scope->Resolve<ItemsManager>());
  object->SetActive(true);

  auto money = run->scope->Resolve<ItemsManager>()->GetItemData("Money");
  auto receive = [&](MonoItemsContainer& receiver, int amount) {
    receiver.CompleteReceiving(receiver.RequestReceiving("Money", amount), std::make_shared<Item>(money.Get(), amount));
  };
  // The pop-ups on show: at the root of a scene, out of their parent.
  auto shownPopups = [&] {
    std::vector<presentation::ReceivedItemView*> out;
    for (engine::Scene* scene : run->World().Scenes())
      for (engine::GameObject* root : scene->RootObjects())
        if (auto* popup = root->GetComponent<presentation::ReceivedItemView>(); popup && root->ActiveInHierarchy())
          out.push_back(popup);
    return out;
  };
  for (int i = 1; i <= 12; ++i) receive(wallet, i);
  receive(other, 99);
  Step(3);
  const std::vector<presentation::ReceivedItemView*> popups = shownPopups();
  ASSERT_EQ(popups.size(), 12u) << "one per receipt of the watched receiver, each taken out of its parent";
  for (auto* popup : popups) {
    const engine::Vector3 at = popup->GetTransform().Position();
    EXPECT_GE(at.x, 0.5f);
    EXPECT_LE(at.x, 1.5f);
    EXPECT_GE(at.y, 2.0f);
    EXPECT_LE(at.y, 2.5f);
    EXPECT_EQ(at.z, 3.0f);
    EXPECT_EQ(popup->_amountLabel->Text().substr(0, 1), "+");
  }

  // Disabled: no new ones; one asked for just before is still shown.
  receive(wallet, 50);
  visualizer->SetEnabled(false);
  receive(wallet, 60);
  Step(3);
  const std::vector<presentation::ReceivedItemView*> later = shownPopups();
  EXPECT_EQ(later.size(), 13u);
  EXPECT_EQ(later.back()->_amountLabel->Text(), "+50");
}

}  // namespace
