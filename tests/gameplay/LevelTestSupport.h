/*
 * Sets up a playable level in code so that tests can drive hotels, visitors and vehicles frame by
 * frame. The constructor fills the configs, builds the level from them and fetches the managers. A
 * test then calls Restore if it needs built floors, MakeHotel for each hotel and Controller last,
 * handing over the hotels in its callback, and steps the world. Everything made along the way
 * belongs to the one level, so references and pointers given out end with it.
 */
#pragma once
// A hotel world for the level controller, vehicles and visitors: the Level fixture
// plus the levels manager over levels without scenes (each with a Wood start reward
// of 10 times its number to "Wallet") and the customizations manager, a road, a leave
// point, and hotels whose floors pay an ItemReward of 10 Bricks.
//
// The hotel stands at (0, 0, 10): entrance at (0, 0, 7.5) looking along +z, exit
// point (0, 0, 11), reward point (0, 0, 6). The road runs straight from (-20, 0, 4)
// to (20, 0, 4) (length 40).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "economy/rewards/Rewards.h"
#include "engine/tween/SplinePath.h"
#include "frame/levels/LevelData.h"
#include "frame/levels/LevelsConfig.h"
#include "frame/levels/LevelsManager.h"
#include "frame/levels/LevelsManagerInstaller.h"
#include "gameplay/customizations/Customizations.h"
#include "gameplay/hotels/FloorHandlers.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/levels/LevelAttributes.h"
#include "gameplay/levels/LevelController.h"
#include "gameplay/vehicles/VehicleAttributes.h"

namespace gameplay::testing {

// Each call makes a new attribute and a new reward, so changing one floor's reward leaves the
// others alone.
inline std::shared_ptr<economy::RewardAttribute> Pays(const std::string& container, const std::string& item, int amount) {
  return std::make_shared<economy::RewardAttribute>(std::make_shared<economy::ItemReward>(container, item, amount));
}

class HotelWorld {
 public:
  // `levels` levels; `more` installs further managers.
  explicit HotelWorld(const std::string& name, int count = 4, Level::Installs more = {}) : folder(name) {
    config._levelsDatabaseKey = "Levels";
    // Level numbers start at 1 while `levelData` starts at 0, so level n is found at index n - 1.
    for (int n = 1; n <= count; ++n) {
      auto data = std::make_unique<frame::LevelData>();
      data->_name = "Level " + std::to_string(n);
      auto& statics = data->Attributes()[data->GetTag<StaticsTag>()];
      statics.push_back(std::make_shared<StartRewardAttribute>(std::make_shared<economy::ItemReward>("Wallet", "Wood", 10 * n)));
      // The reference is taken before the move below. Moving the unique_ptr does not move the
      // LevelData, so it stays good.
      config._basicsLevelsDatas[n] = engine::Ref<frame::LevelData>(data.get());
      levelData.push_back(std::move(data));
    }
    customizationsConfig._customizationDatabaseKey = "Customizations";
    // The configs are members, filled in before this call, because the installers get references
    // to them and not copies. `more` runs last, after both standard managers are installed.
    level = std::make_unique<Level>(folder, [this, more](engine::di::ContainerBuilder& builder) {
      frame::LevelsManagerInstaller levelsInstaller;
      levelsInstaller._levelsConfig = engine::Ref<frame::LevelsConfig>(&config);
      levelsInstaller.Install(builder);
      CustomizationsManagerInstaller customizationsInstaller;
      customizationsInstaller._customizationsConfig = engine::Ref<CustomizationsConfig>(&customizationsConfig);
      customizationsInstaller.Install(builder);
      if (more) more(builder);
    });
    levels = level->scope->Resolve<frame::LevelsManager>();
    customizations = level->scope->Resolve<CustomizationsManager>();
  }
  // The level goes first, while the managers, configs and level data it refers to still exist. The
  // folder, declared first, goes last.
  ~HotelWorld() { level.reset(); }

  engine::World& World() { return level->World(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) World().Step();
  }
  // Counts 60 frames to a second and rounds to the nearest frame: 0.9 s is 54 frames. The added
  // half keeps a product just below a whole number from losing a frame.
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
  // Until no batch runs.
  void Settle() { level->StepUntil([this] { return !level->loading->IsLoading(); }); }

  // The floors named in `built` come from the save; call before the first hotel.
  void Restore(const std::vector<std::string>& built) {
    level->saves->SaveKeyValue<frame::GameplaySavesAlias>("discoveredObjects", built);
  }

  // A hotel of `floors` floors ("<name>-0", ...), all available, its stop `stop` along
  // the road.
  Hotel& MakeHotel(int floors, float stop = 20.0f, const std::string& name = "hotel") {
    // This is the Level fixture's own Controller, not the method below that makes a
    // LevelController.
    level->Controller();
    engine::GameObject* object = level->Make(name);
    object->GetTransform().SetPosition({0, 0, 10});
    auto* hotel = object->AddComponent<Hotel>();
    Level::Describe(*hotel, "");
    hotel->AddAttribute<ParametersTag, DestinationDistanceAttribute>(
        nullptr, std::make_shared<DestinationDistanceAttribute>(stop, 0.0f, 0.0f));
    // Offsets are local to the hotel at z = 10, so -2.5, 1 and -4 end up at z = 7.5, 11 and 6.
    auto point = [&](const char* child, engine::Vector3 local) {
      engine::GameObject* made = level->Make(child, &object->GetTransform());
      made->GetTransform().SetLocalPosition(local);
      return engine::Ref<engine::Transform>(&made->GetTransform());
    };
    hotel->AddAttribute<PointsTag, EnterPointAttribute>(nullptr, std::make_shared<EnterPointAttribute>(point("Enter", {0, 0, -2.5f})));
    hotel->AddAttribute<PointsTag, ExitPointAttribute>(nullptr, std::make_shared<ExitPointAttribute>(point("Exit", {0, 0, 1})));
    hotel->AddAttribute<PointsTag, RewardPointAttribute>(nullptr, std::make_shared<RewardPointAttribute>(point("Reward", {0, 0, -4})));
    std::vector<engine::Ref<DiscoverableObject>> list;
    for (int i = 0; i < floors; ++i) {
      engine::GameObject* child = level->Make(name + "-" + std::to_string(i), &object->GetTransform());
      auto* floor = child->AddComponent<DiscoverableObject>();
      // Restore matches this name, so a hotel called "busy" needs "busy-0" in the save. Hotels in
      // the same world need different names to be restored separately.
      Level::Describe(*floor, name + "-" + std::to_string(i));
      floor->AddAttribute<VariablesTag, AvailabilityAttribute>(nullptr, std::make_shared<AvailabilityAttribute>(true));
      floor->AddAttribute<ParametersTag, economy::RewardAttribute>(nullptr, Pays("Wallet", "Bricks", 10));
      child->AddComponent<FloorAvailabilityAttributeHandler>()->SetAttributable(engine::Ref<fundamentals::IAttributable>(floor));
      list.emplace_back(floor);
    }
    hotel->SetParts(list);
    hotel->SetFloors(list);
    // Comes last, so the hotel wakes up with its points, parts and floors already in place.
    level->Activate(*object);
    return *hotel;
  }
  static DiscoverableObject& Floor(Hotel& hotel, int i) { return *hotel.Floors()[static_cast<std::size_t>(i)].Get(); }

  engine::SplinePath& Road() {
    // The road is made on first use and then shared, so a second controller in the same world gets
    // the same one.
    if (!road_) {
      engine::GameObject* object = level->Make("Road");
      road_ = object->AddComponent<engine::SplinePath>();
      road_->SetWaypoints({{-20, 0, 4}, {20, 0, 4}});
      object->SetActive(true);
    }
    return *road_;
  }
  engine::Transform& LeavePoint() {
    // Made once and kept, like the road.
    if (!leave_) {
      leave_ = level->Make("LeavePoint");
      leave_->GetTransform().SetPosition({-8, 0, 10});
      leave_->SetActive(true);
    }
    return leave_->GetTransform();
  }

  // The level's controller, its fields set by `configure` before it is injected.
  LevelController& Controller(const std::function<void(LevelController&)>& configure = {}) {
    engine::GameObject* object = level->Make("LevelController");
    auto* controller = object->AddComponent<LevelController>();
    controller->_vehiclePath = engine::Ref<engine::SplinePath>(&Road());
    controller->_leavePoint = engine::Ref<engine::Transform>(&LeavePoint());
    // Runs after the road and leave point are set, so a test can replace those as well as fill in
    // the rest.
    if (configure) configure(*controller);
    // Work that the controller does on starting, such as scaling rewards and counting restored
    // floors, happens in this call. Fields set after it come too late for that.
    level->Activate(*object);
    return *controller;
  }

  // The declaration order matters: members are destroyed from the bottom up, so the save folder
  // outlasts everything that may use it.
  Folder folder;
  frame::LevelsConfig config;
  std::vector<std::unique_ptr<frame::LevelData>> levelData;
  CustomizationsConfig customizationsConfig;
  std::unique_ptr<Level> level;
  std::shared_ptr<frame::LevelsManager> levels;
  std::shared_ptr<CustomizationsManager> customizations;

 private:
  // Both are borrowed from the level's world and null until first asked for.
  engine::SplinePath* road_ = nullptr;
  engine::GameObject* leave_ = nullptr;
};

}  // namespace gameplay::testing
