/*
 * Builds a whole game scope on top of an engine world for a test and keeps it until the test ends.
 * The constructor of Level creates the world, the item definitions and the configs, hands them to
 * the installers, builds the container and then resolves the managers into public members. Tests
 * create objects through Make, add components and attributes, for which Describe and Container
 * offer shortcuts, and call Activate once everything is in place. After that they step the world,
 * directly or through StepUntil, to let the game run. The container refers to configs and
 * definitions owned by Level, so it is disposed before they are destroyed.
 */
#pragma once
// A level of the hotel world for tests: a world over a temporary data folder, the game
// scope's managers (saves, events, registry, loading, assets, items, inventory) and
// helpers that build scene objects the way a loaded scene gets them: made inactive,
// injected, then activated.
//
// Item definitions: "Bricks" (a resource with the sample brick model), "Wood" (a
// resource with the same model), "Plain" (a resource without a model).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../TempFolder.h"
#include "economy/containers/ContainerAttributes.h"
#include "economy/containers/ItemsContainers.h"
#include "economy/flight/ItemInstance.h"
#include "economy/inventory/InventoryConfig.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/inventory/InventoryManagerInstaller.h"
#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemData.h"
#include "economy/items/ItemsManager.h"
#include "engine/async/Wait.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "frame/assets/AssetsManager.h"
#include "frame/loading/LoadingManager.h"
#include "frame/loading/LoadingManagerInstaller.h"
#include "frame/saves/NoSaveAttribute.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/DataManagerInstaller.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"
#include "fundamentals/services/EventsManagerInstaller.h"
#include "gameplay/RegisterTypes.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/discovering/DiscoverablesController.h"
#include "gameplay/discovering/DiscoveringAttributes.h"

namespace gameplay::testing {

namespace fs = std::filesystem;
using fundamentals::CharacteristicsTag;
using fundamentals::DynamicsTag;
using fundamentals::EffectsTag;
using fundamentals::ParametersTag;
using fundamentals::PointsTag;
using fundamentals::StaticsTag;
using fundamentals::VariablesTag;

// A temporary data folder, removed with what is in it when the test ends.
class Folder : public testing_support::TempFolder {
 public:
  explicit Folder(const std::string& name) : TempFolder("gameplay-" + name) {}
};

// The id and the resource type go into every definition, but the instance contract pointing at the
// brick prefab is added only when withModel is set. Definition("Plain", false) therefore gives an
// item that can be stocked but has no model to instantiate. The caller owns the result and must
// keep it alive while a config refers to it.
inline std::unique_ptr<economy::ItemData> Definition(const std::string& id, bool withModel) {
  auto data = std::make_unique<economy::ItemData>();
  data->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
  data->AddAttribute<StaticsTag, economy::ResourceTypeAttribute>();
  if (withModel)
    data->AddAttribute<StaticsTag, economy::ItemInstanceContractAttribute>(
        nullptr, std::make_shared<economy::ItemInstanceContractAttribute>(
                     std::make_shared<fundamentals::AddressableInstantiateContract<economy::ItemInstance>>(
                         fundamentals::ComponentReference<economy::ItemInstance>("Prefabs/Items/Brick"))));
  return data;
}

inline std::shared_ptr<economy::RequiredItemAttribute> Requirement(const std::string& id, int amount) {
  return std::make_shared<economy::RequiredItemAttribute>(std::make_shared<economy::ItemParameters>(id, amount));
}

// A loading step that takes the given number of frames.
class FramesOperation : public frame::ILoadingOperation {
 public:
  explicit FramesOperation(int frames) : _frames(frames) {}
  const std::string& Description() const override { return _description; }
  engine::Task<bool> Load(frame::ProgressReceiver) override {
    // Suspends for the given number of frames and then reports success, so the step completes only
    // while the world is being stepped. The receiver is unnamed because this step reports no
    // progress.
    co_await engine::Frames(_frames);
    co_return true;
  }

 private:
  int _frames;
  std::string _description = "frames";
};

class Level {
 public:
  // `more` installs further managers into the scope before it is built.
  using Installs = std::function<void(engine::di::ContainerBuilder&)>;

  // Members are initialised in the order they are declared, so world_ exists by the time files_ is
  // built from it. The rest of the setup runs in the body, on top of a finished world.
  explicit Level(const fs::path& data, Installs more = {}) : world_(Settings(data)), files_(world_) {
    gameplay::RegisterTypes();
    bricks_ = Definition("Bricks", true);
    wood_ = Definition("Wood", true);
    plain_ = Definition("Plain", false);
    itemsConfig_ = std::make_unique<economy::ItemsConfig>();
    // The config gets references made from raw pointers, while ownership stays with bricks_, wood_
    // and plain_. These members must live as long as the config and the managers that read it.
    itemsConfig_->_itemsDatas = {engine::Ref<fundamentals::IData>(bricks_.get()),
                                 engine::Ref<fundamentals::IData>(wood_.get()),
                                 engine::Ref<fundamentals::IData>(plain_.get())};
    savesConfig_ = std::make_unique<frame::SavesConfig>();
    inventoryConfig_ = std::make_unique<economy::InventoryConfig>();

    engine::di::ContainerBuilder builder;
    // The local installers saves, items and inventory hide the public members of the same names,
    // which is why the assignments after Build go through this->.
    frame::SaveManagerInstaller saves;
    saves._savesConfig = engine::Ref<frame::SavesConfig>(savesConfig_.get());
    saves.Install(builder);
    fundamentals::EventsManagerInstaller().Install(builder);
    fundamentals::DataManagerInstaller().Install(builder);
    frame::AssetsServiceInstaller service;
    // The provider is kept in a local as well as in the service's list because it needs the
    // finished scope, which exists only after Build; Construct is called on the same instance
    // further down.
    auto provider = std::make_shared<frame::AddressableInstantiateProvider>();
    service._assetsProviders.push_back(provider);
    service.Install(builder);
    frame::AssetsManagerInstaller().Install(builder);
    frame::LoadingManagerInstaller().Install(builder);
    economy::ItemsManagerInstaller items;
    items._itemsConfig = engine::Ref<economy::ItemsConfig>(itemsConfig_.get());
    items.Install(builder);
    economy::InventoryManagerInstaller inventory;
    inventory._inventoryConfig = engine::Ref<economy::InventoryConfig>(inventoryConfig_.get());
    inventory.Install(builder);
    // Runs after the standard installers and before Build, the last moment at which a test can add
    // to the scope. An empty function is skipped, since calling one would throw.
    if (more) more(builder);
    scope = builder.Build();
    provider->Construct(*scope);  // so that what it makes is injected
    this->saves = scope->Resolve<frame::SavesManager>();
    this->events = scope->Resolve<fundamentals::EventsManager>();
    this->data = scope->Resolve<fundamentals::DataManager>();
    this->loading = scope->Resolve<frame::LoadingManager>();
    this->assets = scope->Resolve<frame::AssetsManager>();
    this->items = scope->Resolve<economy::ItemsManager>();
    this->inventory = scope->Resolve<economy::InventoryManager>();
    // The handler captures a raw this, so a Level must stay at one address while the subscription
    // lives. Tests that need to replace it hold it through a pointer.
    this->events->Subscribe<fundamentals::SurfaceChangedEvent>(fundamentals::EventsManager::Action([this] {
      ++surfaceChanges;
    }));
  }
  ~Level() {
    // The destructor body runs before any member is destroyed, so the managers are disposed while
    // the world, the configs and the item definitions still exist.
    if (scope) scope->Dispose();
  }

  engine::World& World() { return world_; }

  // An inactive object; Activate injects its hierarchy, then activates it.
  engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
    // Only a root is switched off here. A child keeps its own active flag and is held back by its
    // inactive parent, so it should be made under a root that has not been activated yet; it then
    // wakes together with that root.
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    if (!parent) object->SetActive(false);
    return object;
  }
  void Activate(engine::GameObject& object) {
    scope->InjectGameObject(object);
    object.SetActive(true);
  }

  // The level's controller, made first as the scene's list asks.
  DiscoverablesController& Controller() {
    // The controller is created on the first call and the same one is returned afterwards. Tests
    // call this before activating discoverables, so that the controller is already in the scene
    // when they wake.
    if (!controller_) {
      engine::GameObject* object = Make("Discoverables");
      controller_ = object->AddComponent<DiscoverablesController>();
      Activate(*object);
    }
    return *controller_;
  }

  // A scene container registered with the inventory (made and injected at once).
  economy::MonoItemsContainer& Container(const std::string& id, int capacity = -1, engine::Transform* parent = nullptr) {
    engine::GameObject* object = Make(id, parent);
    auto* container = object->AddComponent<economy::MonoItemsContainer>();
    container->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
    container->AddAttribute<StaticsTag, frame::NoSaveAttribute>();
    // The default of -1 leaves the container without a limit, while 0 is a real capacity and does
    // add one. The capacity value and the rule enforcing it are separate attributes, and the rule
    // needs a reference back to the container whose contents it checks.
    if (capacity >= 0) {
      container->AddAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>(
          nullptr, std::make_shared<fundamentals::CapacityAttribute>(capacity, 0, capacity));
      auto restriction = std::make_shared<economy::CapacityRestrictionAttribute>();
      restriction->_container = engine::Ref<economy::IItemsContainer>(container);
      container->AddAttribute<StaticsTag, economy::CapacityRestrictionAttribute>(nullptr, restriction);
    }
    // Injection comes after the attributes, so the container already has its id and limits when it
    // receives its services. A root is activated straight away; a child is left to its parent's
    // activation.
    scope->Inject(*container);
    if (!parent) object->SetActive(true);
    return *container;
  }

  // Gives a discoverable the attributes the editor would: a unique id (unless empty),
  // a progress attribute, and the requirements and container when given.
  template <class D>
  static void Describe(D& discoverable, const std::string& guid, const std::string& containerId = {},
                       std::vector<std::shared_ptr<economy::RequiredItemAttribute>> requirements = {}) {
    if (!guid.empty()) {
      discoverable._guid = guid;
      discoverable.template AddAttribute<ParametersTag, economy::UniqueIdAttribute>();
    }
    discoverable.template AddAttribute<VariablesTag, ProgressAttribute>();
    if (!containerId.empty())
      discoverable.template AddAttribute<ParametersTag, economy::ItemsContainerAttribute>(
          nullptr, std::make_shared<economy::ItemsContainerAttribute>(containerId));
    // As a data file lists them: several of one class under one tag.
    if (!requirements.empty()) {
      auto tag = discoverable.template GetTag<ParametersTag>();
      // An empty list is stored only when the tag is absent. Assigning it unconditionally would
      // drop what was added under the same tag above, such as the unique id and the container
      // attribute.
      if (!discoverable.ContainTag(tag)) discoverable.Attributes()[tag] = {};
      for (auto& r : requirements) discoverable.Attributes()[tag].push_back(r);
    }
  }

  void StepUntil(const std::function<bool()>& done, int limit = 600) {
    // The condition is checked before each step, so one that already holds costs no frame.
    // Reaching the limit ends the loop silently, so callers must check the outcome themselves.
    for (int i = 0; i < limit && !done(); ++i) world_.Step();
  }

  // The stored "discoveredObjects".
  std::vector<std::string> DiscoveredIds() {
    return saves->LoadKeyValue<std::vector<std::string>, frame::GameplaySavesAlias>("discoveredObjects");
  }

  std::string SavedText(const std::string& file = "GameplaySavesAlias.save") {
    // Reads the raw file from the data folder, bypassing the saves manager, so it shows what has
    // reached the disk. A file that does not exist yields an empty string.
    std::ifstream in(world_.Settings().dataDir / file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // Static because it is called from the initialiser list, before any member of the level exists.
  static engine::WorldSettings Settings(const fs::path& data) {
    engine::WorldSettings settings;
    settings.dataDir = data;
    settings.assetsRoot = GAME_ASSETS_DIR;
    return settings;
  }

  engine::World world_;
  engine::DataFiles files_;
  std::unique_ptr<economy::ItemData> bricks_, wood_, plain_;
  std::unique_ptr<economy::ItemsConfig> itemsConfig_;
  std::unique_ptr<frame::SavesConfig> savesConfig_;
  std::unique_ptr<economy::InventoryConfig> inventoryConfig_;
  DiscoverablesController* controller_ = nullptr;

 public:
  // Declared after the world and the configs, so these shared pointers are released before the
  // things their objects refer to.
  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<frame::SavesManager> saves;
  std::shared_ptr<fundamentals::EventsManager> events;
  std::shared_ptr<fundamentals::DataManager> data;
  std::shared_ptr<frame::LoadingManager> loading;
  std::shared_ptr<frame::AssetsManager> assets;
  std::shared_ptr<economy::ItemsManager> items;
  std::shared_ptr<economy::InventoryManager> inventory;
  int surfaceChanges = 0;
};

}  // namespace gameplay::testing
