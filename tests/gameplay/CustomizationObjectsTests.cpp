// Customizable objects: the model of the stored option, a choice replacing it,
// overlapping displays, and the step to the next level; on the sample Floor1Style.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "engine/scene/Scene.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "gameplay/customizations/CustomizationObjects.h"
#include "gameplay/customizations/Customizations.h"

using namespace gameplay;
using namespace gameplay::testing;

namespace {

// Shows customizable objects in a running level and checks which model stands in the world after
// each choice. The fixture loads the sample config and initializes the manager; Object() then
// builds a floor that follows it, and Shown() lists the models present. Models appear some frames
// after a choice, so each test steps the world before it looks. The manager keeps the chosen
// option, so a choice made before the floor exists matters as well.
class CustomizationObjects : public ::testing::Test {
 protected:
  CustomizationObjects() {
    auto config = engine::DataFiles::Current().LoadDataAsset<CustomizationsConfig>("Configs/CustomizationsConfig");
    manager->Construct(engine::di::Named<"customizationsConfig", engine::Ref<CustomizationsConfig>>(config),
                       level.saves);
    // Comes after Construct, which supplies the config and the saves that the starting options are
    // taken from.
    manager->Initialize();
  }

  CustomizationObject& Object(const std::string& id = "Floor1Style") {
    engine::GameObject* object = level.Make("Floor1");
    container = &engine::GameObject::Create("Style", &object->GetTransform())->GetTransform();
    // An offset from the floor makes the later check meaningful: the model must sit at zero within
    // this container, not within the floor.
    container->SetLocalPosition({0, 3, 0});
    auto* customizable = object->AddComponent<CustomizationObject>();
    customizable->_customizationViewContainer = container;
    customizable->_customizationDataId = id;
    customizable->Construct(manager, level.assets);
    // Activated last, once the container, the id and the services are set.
    object->SetActive(true);
    return *customizable;
  }
  // The models out in the world, by template name.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    // Searches all scenes from their roots and not just the container, so a replaced model left
    // behind elsewhere would show up too.
    for (engine::Scene* scene : level.World().Scenes())
      for (engine::GameObject* root : scene->RootObjects())
        for (auto* model : root->GetComponentsInChildren<fundamentals::GameObjectInstance>()) out.push_back(model->GetGameObject().Name());
    return out;
  }

  Folder folder{"customization-objects"};
  // Takes its path from the folder, which therefore has to be declared before it.
  Level level{folder.path()};
  std::shared_ptr<CustomizationsManager> manager = std::make_shared<CustomizationsManager>();
  engine::Transform* container = nullptr;
};

TEST_F(CustomizationObjects, TheStoredOptionsModelIsShownAndAChoiceReplacesIt) {
  CustomizationObject& floor = Object();
  level.World().StepFrames(3);
  ASSERT_NE(floor.ViewObject(), nullptr);
  EXPECT_EQ(floor.ViewObject()->GetTransform().Parent(), container);
  EXPECT_EQ(floor.ViewObject()->GetTransform().LocalPosition(), engine::Vector3(0));
  EXPECT_EQ(Shown(), std::vector<std::string>{"FloorClassicModel"});

  manager->SetCustomizationOption("Floor1Style", "Royal");
  level.World().StepFrames(3);
  EXPECT_EQ(Shown(), std::vector<std::string>{"FloorRoyalModel"});

  manager->SetCustomizationOption("Floor1Style", "Nothing");  // no such option: the model stays
  level.World().StepFrames(3);
  EXPECT_EQ(Shown(), std::vector<std::string>{"FloorRoyalModel"});
}

TEST_F(CustomizationObjects, OverlappingDisplaysLeaveOnlyTheNewestModel) {
  CustomizationObject& floor = Object();
  // Together with the floor's first display, three are now under way before a single frame has
  // run. Whatever order they finish in, the Classic and Modern models must not remain.
  manager->SetCustomizationOption("Floor1Style", "Modern");  // before the first model arrived
  manager->SetCustomizationOption("Floor1Style", "Royal");
  level.World().StepFrames(4);
  EXPECT_EQ(Shown(), std::vector<std::string>{"FloorRoyalModel"});
  EXPECT_EQ(floor.ViewObject()->GetGameObject().Name(), "FloorRoyalModel");
}

TEST_F(CustomizationObjects, AfterTheStepToTheNextLevelTheInitialOptionIsShown) {
  manager->SetCustomizationOption("Floor1Style", "Royal");
  // Forgets the choice of Royal before the floor is made, so the floor first asks for its option
  // when the initial one applies again.
  manager->CleanupSaves();
  Object();
  level.World().StepFrames(3);
  EXPECT_EQ(Shown(), std::vector<std::string>{"FloorClassicModel"});
}

}  // namespace
