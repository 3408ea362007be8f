// The player upgrades screen and its views: labels written a frame after Initialize,
// the numbers, the last level, a purchase, the close button; and the sample ladders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/upgrades/Upgrades.h"
#include "engine/serialization/DataFiles.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "presentation/RegisterTypes.h"
#include "presentation/upgrades/PlayerUpgradesScreen.h"
#include "presentation/upgrades/UpgradeViews.h"
#include "tests/economy/EconomyTestSupport.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

namespace {

using namespace economy;
using namespace economy::testing;
using engine::GameObject;
using engine::Ref;
using fundamentals::CapacityAttribute;
using presentation::BuildingSpeedUpgradeView;
using presentation::CapacityUpgradeView;
using presentation::CharacteristicUpgradeView;
using presentation::MovementSpeedUpgradeView;
using presentation::PlayerUpgradesScreen;

// The tests read these two colours back from the price label to see how the price was judged:
// kAvailable with 100 money for a price of 10, kUnavailable with 5.
constexpr engine::Color kAvailable{0, 1, 0, 1};
constexpr engine::Color kUnavailable{1, 0, 0, 1};

// The labels of one view.
struct Labels {
  // View() fills this by brace initialization, so the order here has to match the order of its
  // label() calls. The pointers own nothing and lead into the world of the current run.
  engine::ui::TextLabel *name, *level, *current, *next, *price;
};

// Ladders of two levels (the second priced 10 and adding 0.5 speed, 5 capacity, 0.25
// building speed), a player at speed 5 and building speed 1, a backpack of 10.
class UpgradesScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { presentation::RegisterTypes(); }

  // Fills the configuration only. The run is made later by Start(), which leaves a test room to
  // change `configs` first, as the last-level test does with the starting upgrades.
  UpgradesScreen() {
    Ladder("MovementSpeed", std::make_shared<units::MovementSpeedAttribute>(0.5f, 0.0f, 0.0f));
    Ladder("Capacity", std::make_shared<CapacityAttribute>(5, 0, 5));
    Ladder("BuildingSpeed", std::make_shared<units::BuildingSpeedMultiplier>(0.25f, 0.0f, 0.0f));
  }

  // Makes the levels key1 and key2, for example Capacity1 and Capacity2. The first is the starting
  // one, so it has neither a price nor a value to add.
  void Ladder(const std::string& key, fundamentals::AttributePtr added) {
    for (int number : {1, 2}) {
      auto level = std::make_unique<UpgradeData>();
      level->AddAttribute<StaticsTag, fundamentals::IdAttribute>(
          nullptr, std::make_shared<fundamentals::IdAttribute>(key + std::to_string(number)));
      level->AddAttribute<StaticsTag, fundamentals::NameAttribute>(nullptr, std::make_shared<fundamentals::NameAttribute>(key));
      // The number goes into the "Level 2" text. The tests see MAX on level 2 although 5 is passed
      // here too, so the end of the ladder decides and not this 5.
      level->AddAttribute<StaticsTag, fundamentals::LevelAttribute>(
          nullptr, std::make_shared<fundamentals::LevelAttribute>(number, 0, 5));
      if (number == 2) {
        level->AddAttribute<StaticsTag, PriceAttribute>(
            nullptr, std::make_shared<PriceAttribute>(std::make_shared<ItemPrice>("PlayerMoney", "Money", 10)));
        // Filed through the base interface because `added` arrives as one. The attribute is shared
        // and not cloned here, which lets a test fetch it by its concrete class and change the
        // step in place.
        level->AddAttribute<CharacteristicsTag, fundamentals::IAttribute>(nullptr, added);
      }
      // The configuration gets a plain pointer while `levels` keeps the ownership. This has to
      // come before the move below, after which `level` is null; the UpgradeData itself does not
      // move.
      configs.upgrades._upgradeDatas[key].emplace_back(level.get());
      levels.push_back(std::move(level));
    }
    configs.upgrades._startingUpgrades[key] = key + "1";
  }

  // Builds the run: the wallet, the player with its handlers, the backpack and the
  // screen, injected while inactive as a template's objects are.
  void Start(int money, const std::string& buildingTemplate = "x<val>") {
    // Comes first because the GameObject::Create calls below name no world and rely on the one
    // this run makes.
    run = std::make_unique<MarketRun>(folder, configs);
    run->Container("PlayerMoney", "Money", money);
    GameObject* playerObject = GameObject::Create("Player");
    playerObject->SetActive(false);
    player = playerObject->AddComponent<units::Unit>();
    player->AddAttribute<CharacteristicsTag, units::MovementSpeedAttribute>(
        nullptr, std::make_shared<units::MovementSpeedAttribute>(5.0f, 0.0f, 0.0f));
    player->AddAttribute<CharacteristicsTag, units::BuildingSpeedMultiplier>(
        nullptr, std::make_shared<units::BuildingSpeedMultiplier>(1.0f, 0.0f, 0.0f));
    backpack = &run->Container("Backpack", {}, 0, 10);
    // One handler per ladder, all three on the player's object: the two speed ladders change the
    // player, the capacity ladder changes the backpack. The first pair spells out its type so that
    // the other braces can be deduced and both pointer classes convert to IAttributable.
    for (auto [key, target] : {std::pair<const char*, fundamentals::IAttributable*>{"MovementSpeed", player},
                               {"BuildingSpeed", player},
                               {"Capacity", backpack}}) {
      auto* handler = playerObject->AddComponent<SimpleUpgradesHandler>();
      handler->_upgradesKey = key;
      handler->_attributables = {Ref<fundamentals::IAttributable>(target)};
    }
    // Runs after the keys and targets are set and before the object is activated, so the handlers
    // wake up complete.
    run->scope->InjectGameObject(*playerObject);
    playerObject->SetActive(true);

    GameObject* screenObject = GameObject::Create("Screen");
    screenObject->SetActive(false);
    screen = screenObject->AddComponent<PlayerUpgradesScreen>();
    screen->_movementSpeedUpgradeView = &View<MovementSpeedUpgradeView>(*screenObject, "MovementSpeed", "0");
    screen->_capacityUpgradeView = &View<CapacityUpgradeView>(*screenObject, "Capacity", "0");
    // The initial text of this label is a template: "x<val>" turns into "x1.25" for a player at 1
    // and a step of 0.25. The other two views start from a plain "0" that is overwritten.
    screen->_buildingSpeedUpgradeView = &View<BuildingSpeedUpgradeView>(*screenObject, "BuildingSpeed", buildingTemplate);
    screen->_closeButton = GameObject::Create("Close", &screenObject->GetTransform())->AddComponent<presentation::Button>();
    run->scope->InjectGameObject(*screenObject);
    screenObject->SetActive(true);
    // Level 1 adds nothing, so the speed stays 5; with MovementSpeed2 as the starting upgrade it
    // is 5.5 after this frame.
    run->World().Step();  // the handlers apply the first levels
  }

  // Builds one view as a child of the screen, with five labels and a buy button, and wires its
  // fields by hand as a template would. The labels are also kept under the key, which is how
  // Shown() finds them later.
  template <class V>
  V& View(GameObject& parent, const std::string& key, const std::string& nextText) {
    GameObject* object = GameObject::Create(key, &parent.GetTransform());
    auto label = [&](const char* name, const std::string& text) {
      auto* l = GameObject::Create(name, &object->GetTransform())->AddComponent<engine::ui::TextLabel>();
      l->SetText(text);
      return l;
    };
    // The texts given here are what a test sees until the first refresh: empty name, level and
    // price, and "0" for the current value.
    Labels shown{label("Name", ""), label("Level", ""), label("Current", "0"), label("Next", nextText), label("Price", "")};
    auto* view = object->AddComponent<V>();
    view->_upgradeKey = key;
    view->_nameLabel = shown.name;
    view->_levelLabel = shown.level;
    view->_currentValueLabel = shown.current;
    view->_nextValueLabel = shown.next;
    // The price view sits on the same object as the label it writes and colours.
    auto* price = shown.price->GetGameObject().AddComponent<presentation::PriceView>();
    price->_priceLabel = shown.price;
    price->_availableColor = kAvailable;
    price->_unavailableColor = kUnavailable;
    view->_priceView = price;
    view->_button = GameObject::Create("Buy", &object->GetTransform())->AddComponent<presentation::Button>();
    labels[key] = shown;
    return *view;
  }

  // name, level, current, next, price
  std::vector<std::string> Shown(const std::string& key) {
    // at() throws for an unknown key, so Start() must have built the views before this is called.
    const Labels& l = labels.at(key);
    return {l.name->Text(), l.level->Text(), l.current->Text(), l.next->Text(), l.price->Text()};
  }
  // May be called again on the same screen; the rounding test does so for each of its cases and
  // gets fresh labels a frame later.
  void Open() { screen->Initialize(Ref<fundamentals::IAttributable>(player), Ref<fundamentals::IAttributable>(backpack)); }
  void Step() { run->World().Step(); }
  float Speed() { return player->GetAttribute<CharacteristicsTag, units::MovementSpeedAttribute>()->Value(); }

  // Members are destroyed from the last to the first, so `run` goes before the levels, the
  // configuration and the folder it was built from.
  DataFolder folder{"upgrades-screen"};
  MarketConfigs configs;
  std::vector<std::unique_ptr<UpgradeData>> levels;
  std::unique_ptr<MarketRun> run;
  // Set by Start() and owned by the run's world; null until then.
  units::Unit* player = nullptr;
  MonoItemsContainer* backpack = nullptr;
  PlayerUpgradesScreen* screen = nullptr;
  std::map<std::string, Labels> labels;
};

TEST_F(UpgradesScreen, TheViewsShowTheNextLevelAFrameAfterInitialize) {
  Start(100);
  Open();
  // These are still the texts View() put in, so Initialize has only scheduled the writing.
  EXPECT_EQ(Shown("MovementSpeed"), (std::vector<std::string>{"", "", "0", "0", ""})) << "nothing within the call";
  Step();
  EXPECT_EQ(Shown("MovementSpeed"), (std::vector<std::string>{"MovementSpeed", "Level 2", "5", "5.5", "10"}));
  // The next value is the current one plus the step of the next level: 10 + 5 = 15.
  EXPECT_EQ(Shown("Capacity"), (std::vector<std::string>{"Capacity", "Level 2", "10", "15", "10"}));
  EXPECT_EQ(Shown("BuildingSpeed"), (std::vector<std::string>{"BuildingSpeed", "Level 2", "1", "x1.25", "10"}));
  EXPECT_EQ(labels.at("Capacity").price->GetColor(), kAvailable);
}

// Two decimals, halves to even, no trailing zeros; the sum is formed before rounding.
TEST_F(UpgradesScreen, NumbersAreRoundedToTwoDecimalsAfterTheSum) {
  // Less than the price of 10, for the colour check at the end.
  Start(5);
  // 2.125 and 2.625 are exact in binary and true ties, so they go to the even digit: 2.12 and
  // 2.62. 0.005 shows as 0, and adding two rounded values would give 0 again; the sum 0.01 shows
  // that rounding comes last.
  const struct {
    float value, added;
    const char *current, *next;
  } cases[] = {{5, 0.5f, "5", "5.5"}, {2.125f, 0.5f, "2.12", "2.62"}, {0.005f, 0.005f, "0", "0.01"}, {0.35f, 0, "0.35", "0.35"}};
  // levels[1] is MovementSpeed2, since the constructor builds that ladder first. It stays the next
  // level for every case because nothing is bought here.
  auto added = levels[1]->GetAttribute<CharacteristicsTag, units::MovementSpeedAttribute>();
  for (const auto& c : cases) {
    player->GetAttribute<CharacteristicsTag, units::MovementSpeedAttribute>()->SetValue(c.value);
    added->SetValue(c.added);
    Open();
    Step();
    EXPECT_EQ(Shown("MovementSpeed")[2], c.current) << c.value;
    EXPECT_EQ(Shown("MovementSpeed")[3], c.next) << c.value << " + " << c.added;
  }
  EXPECT_EQ(labels.at("MovementSpeed").price->GetColor(), kUnavailable) << "5 money for a price of 10";
}

// The buy button pays and the handlers have merged the level into the player before
// the view raises its request; the screen then refreshes all three views.
TEST_F(UpgradesScreen, APurchaseChangesThePlayerBeforeTheRequestIsRaisedAndRefreshesTheViews) {
  Start(100);
  Open();
  Step();
  std::vector<float> speedsAtRequest;
  std::vector<fundamentals::IData*> requested;
  screen->OnUpgradeRequested.Subscribe([&](fundamentals::IData* data) {
    // Sampled inside the callback: after the click the speed would be 5.5 whichever came first,
    // the merge or the request.
    speedsAtRequest.push_back(Speed());
    requested.push_back(data);
  });
  // Taken before the click, because the refresh that follows moves the view on to the state after
  // the purchase.
  fundamentals::IData* bought = screen->MovementSpeedView()->Data();
  // Raise runs the whole purchase within the call: payment, merge into the player and request.
  // Only the label texts wait for the next frame.
  screen->MovementSpeedView()->_button->OnPointerClick.Raise();
  EXPECT_EQ(speedsAtRequest, std::vector<float>{5.5f});
  EXPECT_EQ(requested, std::vector<fundamentals::IData*>{bought});
  EXPECT_EQ(run->inventory->GetItemContainer("PlayerMoney")->GetItemAmount("Money"), 90);
  EXPECT_EQ(Shown("MovementSpeed")[2], "5") << "written on the next frame";
  Step();
  EXPECT_EQ(Shown("MovementSpeed"), (std::vector<std::string>{"MovementSpeed", "Level MAX", "5.5", "MAX", "MAX"}));
  // With no further level the price label reads MAX and takes the available colour.
  EXPECT_EQ(labels.at("MovementSpeed").price->GetColor(), kAvailable);
}

// At the last level the views show MAX; pressing buy buys nothing, yet the screen
// refreshes all three views.
TEST_F(UpgradesScreen, TheLastLevelShowsMaxAndAFailedPurchaseStillRefreshesTheThreeViews) {
  // Has to precede Start(), so that the run begins with level 2 of each ladder and the handlers
  // merge its step at once.
  for (const char* key : {"MovementSpeed", "Capacity", "BuildingSpeed"})
    configs.upgrades._startingUpgrades[key] = std::string(key) + "2";
  Start(100);
  Open();
  Step();
  // 5.5 is 5 plus the step of level 2, applied without a payment; the wallet still holds 100
  // further down.
  EXPECT_EQ(Shown("MovementSpeed"), (std::vector<std::string>{"MovementSpeed", "Level MAX", "5.5", "MAX", "MAX"}));
  EXPECT_EQ(Shown("Capacity"), (std::vector<std::string>{"Capacity", "Level MAX", "15", "MAX", "MAX"}));
  EXPECT_EQ(Shown("BuildingSpeed"), (std::vector<std::string>{"BuildingSpeed", "Level MAX", "1.25", "xMAX", "MAX"}));

  // The correct texts would look the same with or without a refresh. Overwriting them makes a view
  // that is not refreshed keep "stale" and fail.
  for (const char* key : {"MovementSpeed", "Capacity", "BuildingSpeed"}) labels.at(key).current->SetText("stale");
  int requests = 0;
  screen->OnUpgradeRequested.Subscribe([&](fundamentals::IData*) { ++requests; });
  screen->CapacityView()->_button->OnPointerClick.Raise();
  // The request is raised although nothing was bought, and it is what sets off the refresh of the
  // other two views.
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(run->inventory->GetItemContainer("PlayerMoney")->GetItemAmount("Money"), 100);
  Step();
  EXPECT_EQ(Shown("MovementSpeed")[2], "5.5");
  EXPECT_EQ(Shown("Capacity")[2], "15");
  EXPECT_EQ(Shown("BuildingSpeed")[2], "1.25");
}

// Without "<val>" there is nothing to replace, so the text stays as it is both for a number and
// for MAX.
TEST_F(UpgradesScreen, ABuildingSpeedTemplateWithoutItsPlaceholderIsShownUnchanged) {
  Start(100, "faster");
  Open();
  Step();
  EXPECT_EQ(Shown("BuildingSpeed")[3], "faster");
  screen->BuildingSpeedView()->_button->OnPointerClick.Raise();
  Step();
  EXPECT_EQ(Shown("BuildingSpeed")[3], "faster");
  // Shows that the purchase and the refresh did take place, so the unchanged text above is not
  // just a view that was never rewritten.
  EXPECT_EQ(Shown("BuildingSpeed")[1], "Level MAX");
}

// The close button ends the screen at once: OnHide, once; a disabled screen listens
// to nothing.
TEST_F(UpgradesScreen, TheCloseButtonRaisesOnHideOnceAndADisabledScreenHearsNothing) {
  // Initialize is not called here: an active, injected screen already listens to its close button.
  Start(100);
  int hides = 0, requests = 0;
  screen->OnHide.Subscribe([&] { ++hides; });
  screen->OnUpgradeRequested.Subscribe([&](fundamentals::IData*) { ++requests; });
  screen->CloseButton()->OnPointerClick.Raise();
  EXPECT_EQ(hides, 1);
  // Only the screen component is disabled. The buttons still raise their clicks, so the unchanged
  // counters show that the screen has stopped listening.
  screen->SetEnabled(false);
  screen->CloseButton()->OnPointerClick.Raise();
  screen->MovementSpeedView()->_button->OnPointerClick.Raise();
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(requests, 0);
}

// The sample ladders, paid with the sample money: each level above the first costs
// money and adds its step to the value it upgrades.
TEST(SampleUpgrades, TheThreeLaddersArePaidWithTheStartMoneyAndAddTheirSteps) {
  // A plain TEST has no fixture, so it registers the types itself before an asset is loaded.
  presentation::RegisterTypes();
  Definitions definitions;
  engine::WorldSettings settings;
  settings.assetsRoot = GAME_ASSETS_DIR;
  const DataFolder data("upgrades-sample");
  settings.dataDir = data;
  engine::World world(settings);
  engine::DataFiles files(world);
  engine::di::ContainerBuilder builder;
  frame::SaveManagerInstaller saves;
  saves._savesConfig = files.LoadDataAsset<frame::SavesConfig>("Configs/SavesConfig");
  saves.Install(builder);
  fundamentals::EventsManagerInstaller().Install(builder);
  ItemsManagerInstaller items;
  items._itemsConfig = files.LoadDataAsset<ItemsConfig>("Configs/Items/ItemsConfig");
  items.Install(builder);
  InventoryManagerInstaller inventory;
  inventory._inventoryConfig = files.LoadDataAsset<InventoryConfig>("Configs/InventoryConfig");
  inventory._itemsContainers.push_back(
      {files.LoadDataAsset<ScriptableItemsContainer>("Configs/Inventory/PlayerMoney"), nullptr});
  inventory.Install(builder);
  PurchasesServiceInstaller().Install(builder);
  PurchasesManagerInstaller purchases;
  // The one kind of price this setup can take payment for; the loop below checks that each priced
  // level uses it.
  purchases._priceHandlers = {std::make_shared<ItemPriceHandler>()};
  purchases.Install(builder);
  UpgradesManagerInstaller upgradesInstaller;
  upgradesInstaller._upgradesConfig = files.LoadDataAsset<UpgradesConfig>("Configs/Upgrades/UpgradesConfig");
  // Stops here if the asset did not load, since the loop below dereferences the configuration.
  ASSERT_TRUE(upgradesInstaller._upgradesConfig);
  upgradesInstaller.Install(builder);
  auto scope = builder.Build();
  auto upgrades = scope->Resolve<UpgradesManager>();

  // The step each level above the first adds, under CharacteristicsTag.
  auto step = [](UpgradeData& level, const std::string& key) -> float {
    if (key == "MovementSpeed") return level.GetAttribute<CharacteristicsTag, units::MovementSpeedAttribute>()->Value();
    if (key == "BuildingSpeed") return level.GetAttribute<CharacteristicsTag, units::BuildingSpeedMultiplier>()->Value();
    // The capacity step is read from the maximum, not from the current value. The expected steps
    // 0.5, 2 and 0.25 are exact as floats, so they can be compared with ==.
    return static_cast<float>(level.GetAttribute<CharacteristicsTag, CapacityAttribute>()->MaxValue());
  };
  for (auto [key, added] : {std::pair<const char*, float>{"MovementSpeed", 0.5f}, {"Capacity", 2}, {"BuildingSpeed", 0.25f}}) {
    SCOPED_TRACE(key);
    const UpgradeLadder* ladder = upgradesInstaller._upgradesConfig->Ladder(key);
    ASSERT_NE(ladder, nullptr);
    EXPECT_EQ(ladder->size(), 5u);
    EXPECT_EQ(upgrades->GetUpgradeDataIndex(key), 0);
    // Starts at 1 because the first level is where the player begins and needs no price.
    for (std::size_t i = 1; i < ladder->size(); ++i) {
      auto* level = dynamic_cast<UpgradeData*>((*ladder)[i].Get());
      ASSERT_NE(level, nullptr);
      auto price = level->GetAttribute<StaticsTag, PriceAttribute>();
      ASSERT_NE(price, nullptr);
      auto* itemPrice = dynamic_cast<ItemPrice*>(price->Price().get());
      ASSERT_NE(itemPrice, nullptr);
      EXPECT_EQ(itemPrice->ItemDataId(), "Money");
      EXPECT_GT(itemPrice->Amount(), 0);
      EXPECT_EQ(step(*level, key), added);
    }
  }
  auto money = scope->Resolve<InventoryManager>()->GetItemContainer("PlayerMoney");
  ASSERT_TRUE(money);
  EXPECT_TRUE(upgrades->TryUpgrade("MovementSpeed"));  // 20 of the 20 start money
  EXPECT_EQ(money->GetItemAmount("Money"), 0);
  // The wallet is empty by now, and the loop has shown that each further level costs more than 0.
  EXPECT_FALSE(upgrades->TryUpgrade("Capacity"));
  EXPECT_EQ(upgrades->CurrentId("MovementSpeed"), "MovementSpeed2");

  auto tokens = files.LoadDataAsset<TokensConfig>("Configs/Tokens/TokensConfig");
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->TokensDatabaseKey(), "Tokens");
  // Ends the services while the world, the loaded files and the configuration still exist.
  scope->Dispose();
}

}  // namespace
