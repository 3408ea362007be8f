// The sample game's item data: definitions, the inventory configuration and the
// player's containers, read from assets/ and played over two runs, and a start scene
// with the inventory installers in place.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "EconomyTestSupport.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/serialization/DataFiles.h"

using namespace economy;
using namespace economy::testing;

namespace {

// A file that cannot be opened gives an empty string, and binary mode keeps the bytes as they are
// stored.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

engine::WorldSettings Settings(const fs::path& assets, const fs::path& data) {
  engine::WorldSettings settings;
  settings.assetsRoot = assets;
  settings.dataDir = data;
  return settings;
}

// One run of the sample containers, built as the start scene's installers build them.
struct SampleRun {
  // The world is made first and the files are bound to it, in the order in which the two members
  // are declared. Assets are loaded while the installers are being filled, so each configuration
  // is in place before its Install call.
  explicit SampleRun(const fs::path& data) : world(Settings(GAME_ASSETS_DIR, data)), files(world) {
    engine::di::ContainerBuilder builder;
    frame::SaveManagerInstaller saves;
    saves._savesConfig = files.LoadDataAsset<frame::SavesConfig>("Configs/SavesConfig");
    saves.Install(builder);
    ItemsManagerInstaller items;
    items._itemsConfig = files.LoadDataAsset<ItemsConfig>("Configs/Items/ItemsConfig");
    items.Install(builder);
    InventoryManagerInstaller inventory;
    inventory._inventoryConfig = files.LoadDataAsset<InventoryConfig>("Configs/InventoryConfig");
    // Both player containers are given to the inventory installer as assets. That is why the tests
    // can ask the manager for them by id without creating any scene object.
    for (const char* key : {"Configs/Inventory/PlayerBackpack", "Configs/Inventory/PlayerMoney"})
      inventory._itemsContainers.push_back({files.LoadDataAsset<ScriptableItemsContainer>(key), nullptr});
    inventory.Install(builder);
    scope = builder.Build();
    manager = scope->Resolve<InventoryManager>();
  }
  // Disposes the scope while the files and the world still exist, since members are destroyed
  // after this body has run.
  ~SampleRun() { scope->Dispose(); }

  engine::World world;
  engine::DataFiles files;
  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<InventoryManager> manager;
};

// Two runs share one data folder, each in its own block, so the first is fully torn down before
// the second loads.
TEST(SampleItems, DefinitionsAndThePlayersContainersPlayOverTwoRuns) {
  economy::RegisterTypes();
  const DataFolder data("sample");
  {
    SampleRun run(data);
    auto items = run.scope->Resolve<ItemsManager>();
    for (const char* id : {"Bricks", "Money"}) ASSERT_TRUE(items->GetItemData(id)) << id;
    EXPECT_NE(ItemCategoryOf(items.get(), "Bricks"), nullptr);
    EXPECT_EQ(*ItemCategoryOf(items.get(), "Bricks"), typeid(ResourceTypeAttribute));
    EXPECT_EQ(*ItemCategoryOf(items.get(), "Money"), typeid(CurrencyTypeAttribute));

    auto backpack = run.manager->GetItemContainer("PlayerBackpack");
    auto money = run.manager->GetItemContainer("PlayerMoney");
    ASSERT_TRUE(backpack);
    ASSERT_TRUE(money);
    // These 20 are the starting stock for a folder that holds no saves yet.
    EXPECT_EQ(money->GetItemAmount("Money"), 20);
    // A refused request returns an empty id. The backpack takes no Money and not 11 Bricks, though
    // 10 are accepted below, and the money container takes no Bricks.
    EXPECT_TRUE(backpack->RequestReceiving("Money", 1).empty());
    EXPECT_TRUE(backpack->RequestReceiving("Bricks", 11).empty());
    EXPECT_TRUE(money->RequestReceiving("Bricks", 1).empty());
    backpack->AddItem("Bricks", 10, false);
    money->RemoveItem("Money", 5);
  }
  {
    SampleRun run(data);
    // 20 less the 5 removed gives 15. Finding 20 here would mean that the starting stock had
    // overwritten the save.
    EXPECT_EQ(run.manager->GetItemContainer("PlayerMoney")->GetItemAmount("Money"), 15);
    EXPECT_EQ(run.manager->GetItemContainer("PlayerBackpack")->GetItemAmount("Bricks"), 10);
  }
}

// The entries the start scene's managers list and the saves configuration take.
const char* kInstallers = R"([
  {"$type": "Implementations.Economy.ItemsManagerInstaller, Economy",
   "_itemsConfig": {"$asset": "Configs/Items/ItemsConfig"}},
  {"$type": "Implementations.Economy.InventoryManagerInstaller, Economy",
   "_inventoryConfig": {"$asset": "Configs/InventoryConfig"},
   "_itemsContainers": [{"$asset": "Configs/Inventory/PlayerBackpack"},
                        {"$asset": "Configs/Inventory/PlayerMoney"}]}
])";
// Kept apart from the installers because it goes into the saves configuration, where the older
// stored form is converted on reading.
const char* kConverters = R"([{"$type": "Implementations.Economy.InventoryDatabaseConverter, Economy"}])";

// Covers the route that SampleRun skips: installers described as JSON in a scene, created by the
// loader and built by the scope itself.
TEST(SampleItems, AStartSceneWithTheInventoryInstallersRegistersThePlayersContainers) {
  economy::RegisterTypes();
  const DataFolder root("scene");
  // The assets are copied under the test's own folder because the saves configuration is rewritten
  // below, and the originals must stay as they are.
  const fs::path assets = root.path() / "assets";
  const fs::path data = root.path() / "data";
  fs::create_directories(data);
  fs::create_directories(assets / "Scenes");
  fs::copy(fs::path(GAME_ASSETS_DIR) / "Configs", assets / "Configs", fs::copy_options::recursive);
  fs::copy(fs::path(GAME_ASSETS_DIR) / "Prefabs", assets / "Prefabs", fs::copy_options::recursive);

  // The start scene's game scope with the frame's installers this layer needs and the
  // inventory's, as they are placed in the managers list.
  engine::Json managers = engine::ParseJson(R"([
    {"$type": "Implementations.Frame.SaveManagerInstaller, Frame", "_savesConfig": {"$asset": "Configs/SavesConfig"}},
    {"$type": "Implementations.Fundamentals.EventsManagerInstaller, Fundamentals"}])");
  // Appended after the save and events installers, which keeps the same order as the containers
  // built by hand: saves first, then items, then inventory.
  for (const auto& installer : engine::ParseJson(kInstallers)) managers.push_back(installer);
  // Ids tie the scene together: 1 is the GameScope object, which the scope lists for injection,
  // and 2 is the scope component, which the bootstrap refers to.
  const engine::Json scene = {
      {"kind", "scene"},
      {"objects",
       {{{"name", "GameScope"},
         {"id", 1},
         {"components",
          {{{"$type", "Implementations.Frame.GameScope, Frame"},
            {"id", 2},
            {"autoInjectGameObjects", {{{"$ref", 1}}}},
            {"_managersInstallers", managers}}}}},
        {{"name", "Bootstrap"},
         {"components", {{{"$type", "Implementations.Frame.BootstrapController, Frame"}, {"_gameScope", {{"$ref", 2}}}}}}}}}};
  std::ofstream(assets / "Scenes/Start.json") << scene.dump(2);
  engine::Json saves = engine::ParseJson(ReadText(assets / "Configs/SavesConfig.json"));
  // Replaces the converter list of the copied configuration and leaves its other settings alone.
  // The stream on the next line is a temporary, so the text is flushed before the world reads it.
  saves["_savesConverters"] = engine::ParseJson(kConverters);
  std::ofstream(assets / "Configs/SavesConfig.json") << saves.dump(2);
  // An older stored form of the money container, converted when read.
  std::ofstream(data / "InventorySavesAlias.save") << engine::Json{{"PlayerMoney", R"([{"_id":"Money","_amount":7}])"}}.dump();

  {
    // Starts after the scene, the configuration and the old save have been written, since loading
    // reads all three from disk.
    engine::World world(Settings(assets, data));
    engine::DataFiles files(world);
    // Opened before the scene loads so that errors raised during loading are caught for the check
    // at the end of the block.
    engine::LogCapture log;
    engine::Addressables::LoadSceneNow("Scenes/Start", engine::LoadSceneMode::Single);
    // Gives the loaded scene a few frames to start and build its scope. The number is fixed, so a
    // scope that does not build fails the asserts below instead of hanging the test.
    world.StepFrames(5);
    auto* gameScope = engine::di::LifetimeScope::Root();
    ASSERT_NE(gameScope, nullptr);
    ASSERT_TRUE(gameScope->IsBuilt());
    auto inventory = gameScope->Container()->Resolve<InventoryManager>();
    EXPECT_TRUE(inventory->Initialized());
    // The 7 comes from the old text form. The sample's starting stock is 20, so a save that was
    // ignored or could not be converted would show.
    EXPECT_EQ(inventory->GetItemContainer("PlayerMoney")->GetItemAmount("Money"), 7);
    EXPECT_TRUE(inventory->GetItemContainer("PlayerBackpack")->Items().empty());
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }
  // The file was written with a PlayerMoney entry alone, so finding the backpack proves that the
  // run saved it. The check comes after the world is gone.
  EXPECT_NE(ReadText(data / "InventorySavesAlias.save").find("PlayerBackpack"), std::string::npos);
}

}  // namespace
