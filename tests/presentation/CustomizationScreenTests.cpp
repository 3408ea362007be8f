// The customization screen and its buttons, and the player's customization
// behaviour: options to buttons, the labels, the choice and the stored option; on the
// sample screen template and Floor1Style.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../TempFolder.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesConfig.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/DataManagerInstaller.h"
#include "gameplay/customizations/CustomizationObjects.h"
#include "presentation/RegisterTypes.h"
#include "presentation/customizations/CustomizationObjectBehaviour.h"
#include "presentation/customizations/CustomizationScreen.h"
#include "presentation/screens/UiConfig.h"
#include "presentation/screens/UiContainer.h"
#include "presentation/screens/UiManagerInstaller.h"
#include "units/units/IInputProvider.h"

using namespace presentation;
using engine::GameObject;
using engine::Ref;
using fundamentals::StaticsTag;
using gameplay::CustomizationData;
using gameplay::CustomizationOptionData;

namespace {

// Stands in for the joystick: it gives no input and only remembers whether it was last enabled or
// disabled. Being a Component too, it can be handed to the data manager as a Trackable.
class FakeStick : public engine::Component, public units::IInputProvider {
 public:
  bool enabled = true;
  bool InputStarted() const override { return false; }
  engine::Vector2 Axis() const override { return engine::Vector2(0.0f); }
  void EnableInput() override { enabled = true; }
  void DisableInput() override { enabled = false; }
};

// An option with an id and nothing else: without capacity, reward or image it shows what a button
// does when data is absent.
std::shared_ptr<CustomizationOptionData> Option(const std::string& id) {
  auto option = std::make_shared<CustomizationOptionData>();
  option->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
  return option;
}

// Builds the saves, data, assets, UI and customization services over the real assets, then a
// screen layer and a stick, which the tests reach through the container. `announced` collects the
// option changes the manager reports, as "kind=option".
class Customization : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { presentation::RegisterTypes(); }

  Customization() {
    config._customizationDatabaseKey = "Customizations";
    config._customizationsData = {Ref<fundamentals::IData>(&*files.LoadDataAsset<CustomizationData>(
        "Configs/Customizations/Floor1Style"))};
    engine::di::ContainerBuilder builder;
    frame::SaveManagerInstaller saves;
    saves._savesConfig = Ref<frame::SavesConfig>(&savesConfig);
    saves.Install(builder);
    fundamentals::DataManagerInstaller().Install(builder);
    services._assetsProviders = {std::make_shared<frame::AddressableInstantiateProvider>()};
    services.Install(builder);
    frame::AssetsManagerInstaller().Install(builder);
    UiManagerInstaller ui;
    ui._uiConfig = files.LoadDataAsset<UiConfig>("Configs/UiConfig");
    ui.Install(builder);
    gameplay::CustomizationsManagerInstaller customizations;
    customizations._customizationsConfig = Ref<gameplay::CustomizationsConfig>(&config);
    customizations.Install(builder);
    scope = builder.Build();
    // The installer object needs injection too, and that is possible only once the container is
    // built.
    scope->Inject(services);
    manager = scope->Resolve<gameplay::CustomizationsManager>();
    // Subscribed before any test body runs, so an announcement made while a screen first opens
    // would be caught as well.
    manager->OnCustomizationOptionChanged.Subscribe([this](const std::string& kind, const std::string& option) {
      announced.push_back(kind + "=" + option);
    });

    GameObject* layer = GameObject::Create("Screens");
    // Kept inactive until its order is set and it is injected; enabling it earlier would start the
    // container without its services.
    layer->SetActive(false);
    layer->AddComponent<UiContainer>()->SetLayerOrder(1);
    scope->InjectGameObject(*layer);
    layer->SetActive(true);

    stick = GameObject::Create("Joystick")->AddComponent<FakeStick>();
    // Published under the name and interface by which the customization behaviour finds the stick
    // it has to disable and enable.
    scope->Resolve<fundamentals::DataManager>()->SetData<units::IInputProvider>("InputProvider",
                                                                                Ref<engine::Trackable>(stick));
  }
  // The destructor body runs before the members are destroyed, so the container is disposed while
  // the world and the configs still exist.
  ~Customization() override { scope->Dispose(); }

  // Showing is asynchronous: the three frames let the screen load before the result is read.
  Ref<CustomizationScreen> ShowScreen() {
    auto shown = scope->Resolve<UiManager>()->ShowUiElement<CustomizationScreen>();
    world.StepFrames(3);
    return shown.Result();
  }
  // Gives "capacity profit" for the active buttons in order and leaves out inactive ones. The cast
  // is not checked, so an active button has to be a FloorCustomizationButton.
  static std::vector<std::string> Labels(CustomizationScreen& screen) {
    std::vector<std::string> out;
    for (const auto& button : screen.Buttons()) {
      auto* floor = dynamic_cast<FloorCustomizationButton*>(button.Get());
      if (!button->GetGameObject().ActiveSelf()) continue;
      out.push_back(floor->_capacityLabel->Text() + " " + floor->_profitLabel->Text());
    }
    return out;
  }

  // Declared before the world, whose settings take its path, and therefore also removed after the
  // world is gone.
  testing_support::TempFolder folder{"customization-screen"};
  engine::World world{[this] {
    engine::WorldSettings s;
    s.assetsRoot = GAME_ASSETS_DIR;
    s.dataDir = folder.path();
    return s;
  }()};
  engine::DataFiles files{world};
  gameplay::CustomizationsConfig config;
  frame::SavesConfig savesConfig;
  frame::AssetsServiceInstaller services;
  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<gameplay::CustomizationsManager> manager;
  FakeStick* stick;
  std::vector<std::string> announced;
};

TEST_F(Customization, OptionsGoToButtonsInOrderWithTheirLabelsAndAPooledScreenKeepsNoStaleOnes) {
  Ref<CustomizationScreen> screen = ShowScreen();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(Labels(*screen).empty());  // every button inactive until initialized
  screen->Initialize(&*files.LoadDataAsset<CustomizationData>("Configs/Customizations/Floor1Style"));
  // Three options fill three buttons; "x4 x10" is capacity 4 and profit 10, each with its own "x".
  EXPECT_EQ(Labels(*screen), (std::vector<std::string>{"x4 x10", "x6 x15", "x8 x25"}));
  EXPECT_TRUE(screen->Buttons()[0]->_image->GetSprite());

  // More options than buttons: the first three; fewer: the rest stay inactive.
  CustomizationData many, few;
  // Four options for three buttons: A, B and C are shown and D is left out.
  for (const char* id : {"A", "B", "C", "D"}) many.Attributes()[many.GetTag<StaticsTag>()].push_back(Option(id));
  screen->Initialize(&many);
  EXPECT_EQ(gameplay::StaticId(*screen->Buttons()[2]->Option()), "C");

  // Hiding returns the screen to the pool with its three buttons still filled, which sets up the
  // check for stale content.
  scope->Resolve<UiManager>()->HideUiElement(Ref<UiElement>(screen.Get()));
  Ref<CustomizationScreen> again = ShowScreen();
  ASSERT_EQ(again.Get(), screen.Get());  // the pooled one
  few.Attributes()[few.GetTag<StaticsTag>()].push_back(Option("Bare"));  // no capacity, no reward
  again->Initialize(&few);
  // The one option has no numbers, so just the two "x" remain. A single entry also shows that the
  // other two buttons, in use before, are inactive again.
  EXPECT_EQ(Labels(*again), (std::vector<std::string>{"x x"}));
  EXPECT_FALSE(again->Buttons()[0]->_image->GetSprite());
}

TEST_F(Customization, AClickRaisesTheButtonsOptionAndTheScreenPassesItOn) {
  Ref<CustomizationScreen> screen = ShowScreen();
  screen->Initialize(&*files.LoadDataAsset<CustomizationData>("Configs/Customizations/Floor1Style"));
  CustomizationButton& second = *screen->Buttons()[1];
  std::vector<std::string> heard;
  // Both handlers write to one list, so it shows the order of the events as well as their options.
  second.OnCustomizationOptionSelected.Subscribe([&](fundamentals::IAttribute& o) {
    heard.push_back("button " + gameplay::StaticId(dynamic_cast<CustomizationOptionData&>(o)));
  });
  screen->OnCustomizationOptionSelected.Subscribe([&](fundamentals::IAttribute& o) {
    heard.push_back("screen " + gameplay::StaticId(dynamic_cast<CustomizationOptionData&>(o)));
  });
  // Raises the button's own click event directly, without going through pointer input.
  second.OnPointerClick.Raise();
  // The screen heard the button first (it listens since its enabling).
  EXPECT_EQ(heard, (std::vector<std::string>{"screen Modern", "button Modern"}));
}

TEST_F(Customization, OpeningStoresTheFirstOptionOnlyOnceAndAChoiceLastsThroughLaterVisits) {
  GameObject* floor = GameObject::Create("Floor1");
  // Inactive while the data id is set, the space is added as a child and the whole tree is
  // injected.
  floor->SetActive(false);
  auto* customizable = floor->AddComponent<gameplay::CustomizationObject>();
  customizable->_customizationDataId = "Floor1Style";
  auto* space = GameObject::Create("Space", &floor->GetTransform())->AddComponent<gameplay::CustomizationSpace>();
  space->_customizationObject = customizable;
  scope->InjectGameObject(*floor);
  floor->SetActive(true);
  CustomizationObjectBehaviour behaviour;
  scope->Inject(behaviour);

  // Stepping into the space starts opening the screen, which is there after a few frames;
  // meanwhile the stick is off.
  behaviour.Interplay(*space);
  world.StepFrames(3);
  ASSERT_NE(behaviour.Screen(), nullptr);
  EXPECT_FALSE(stick->enabled);
  // The first option, Classic, is stored on opening so that there is a choice even if the player
  // leaves. No change is announced for it.
  EXPECT_EQ(manager->Options(), (gameplay::CustomizationsOptions{{"Floor1Style", "Classic"}}));  // silently
  EXPECT_TRUE(announced.empty());

  // A choice does it all in this call: the option is stored and announced, the screen is let go
  // and the stick works again.
  behaviour.Screen()->Buttons()[2]->OnPointerClick.Raise();  // Royal
  EXPECT_EQ(announced, std::vector<std::string>{"Floor1Style=Royal"});
  EXPECT_EQ(behaviour.Screen(), nullptr);
  EXPECT_TRUE(stick->enabled);

  // With Royal stored, opening again must not put the first option back.
  behaviour.Interplay(*space);  // walking in again and leaving without a choice
  world.StepFrames(3);
  ASSERT_NE(behaviour.Screen(), nullptr);
  EXPECT_FALSE(stick->enabled);
  // Leaving without a choice returns the stick and keeps the stored option.
  behaviour.Break(*space);
  EXPECT_TRUE(stick->enabled);
  EXPECT_EQ(manager->Options(), (gameplay::CustomizationsOptions{{"Floor1Style", "Royal"}}));
  // The model of the chosen option loads over the next frames, so its name is checked after them.
  world.StepFrames(3);
  EXPECT_EQ(customizable->ViewObject()->GetGameObject().Name(), "FloorRoyalModel");
}

}  // namespace
