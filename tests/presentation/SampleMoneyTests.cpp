// The sample game's money: the counter in the base scene, and a pickup made from its
// template and the coin model that the player's collector brings in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "economy/flight/ItemInstance.h"
#include "economy/items/ItemData.h"
#include "economy/items/ItemsManager.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/ui/TextLabel.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/pickups/CollectableItemContainer.h"
#include "presentation/RegisterTypes.h"

using namespace engine;

namespace {

// Steps the world until the task is done, for at most 30 frames. A task that is still pending then
// gives null, so callers assert on the pointer.
template <class T>
T* Await(World& world, Task<Ref<T>>& task) {
  for (int i = 0; i < 30 && !task.IsDone(); ++i) world.Step();
  return task.IsDone() ? task.Result().Get() : nullptr;
}

TEST(SampleMoneyTest, APickupDroppedNearThePlayerEndsOnTheMoneyCounter) {
  presentation::RegisterTypes();
  auto dataDir = std::filesystem::temp_directory_path() / ("hotel-money-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  {
    // The inner block ends the world and its data files before the directory they use is removed.
    WorldSettings settings;
    settings.assetsRoot = GAME_ASSETS_DIR;
    settings.dataDir = dataDir;
    World world(settings);
    DataFiles data(world);
    LogCapture log;
    Addressables::LoadSceneNow("Scenes/Boot", LoadSceneMode::Single);
    world.StepFrames(30);

    GameObject* text = world.FindObject("MoneyText");
    ASSERT_NE(text, nullptr);
    auto* label = text->GetComponent<ui::TextLabel>();
    // Read before the pickup exists, as the base for the sum checked at the end: 35 + 7 = 42.
    EXPECT_EQ(label->Text(), "35");  // the start money and the first level's start reward

    // The managers come from the running game's own container, so the pickup goes through the same
    // asset and item services as the game.
    auto scope = di::LifetimeScope::Root()->Container();
    auto assets = scope->Resolve<frame::AssetsManager>();
    auto items = scope->Resolve<economy::ItemsManager>();
    auto pickupContract = std::make_shared<fundamentals::AddressableInstantiateContract<gameplay::CollectableItemContainer>>(
        fundamentals::ComponentReference<gameplay::CollectableItemContainer>("Prefabs/Pickup"));
    // The lookup returns a more general item type. The cast gives null when the entry is missing
    // or of another kind, and the assertion stops the test before it is used.
    auto* money = dynamic_cast<economy::ItemData*>(items->GetItemData("Money").Get());
    ASSERT_NE(money, nullptr);
    auto coin = money->GetAttribute<fundamentals::StaticsTag, economy::ItemInstanceContractAttribute>();
    ASSERT_TRUE(coin && coin->Contract());

    // Both requests are made before either is awaited, so the frames spent waiting for the pickup
    // can also serve the model.
    auto pickupTask = assets->GetAsset<gameplay::CollectableItemContainer>(frame::ContractRef(pickupContract));
    auto modelTask = assets->GetAsset<economy::ItemInstance>(frame::ContractRef(coin->Contract()));
    auto* pickup = Await(world, pickupTask);
    auto* model = Await(world, modelTask);
    ASSERT_TRUE(pickup && model);
    int collected = 0, dropped = 0;
    pickup->OnCollected.Subscribe([&] { ++collected; });
    pickup->OnDropped.Subscribe([&] { ++dropped; });

    GameObject* player = world.FindObject("Player");
    ASSERT_NE(player, nullptr);
    pickup->GetTransform().SetPosition({6, 0, 3});
    // The reward of 7 is what the counter has to gain once the pickup is collected.
    pickup->Initialize(*model, economy::ItemReward("PlayerMoney", "Money", 7));
    pickup->Drop({6, 0, 0});
    // Stops at the first drop event or after 120 steps, so a drop that does not end fails the
    // assertion below and does not hang the test.
    for (int i = 0; i < 120 && !dropped; ++i) world.Step();
    ASSERT_EQ(dropped, 1);
    // These extra frames give a collection that should not happen the time to show itself.
    world.StepFrames(20);
    EXPECT_EQ(collected, 0);  // out of the player's reach

    // The player walks over it.
    const Vector3 lying = pickup->GetTransform().Position();
    // The player is moved to where the pickup really came to rest, not to the drop target, and
    // with y = 0 to stay on the ground.
    player->GetTransform().SetPosition({lying.x, 0, lying.z});
    for (int i = 0; i < 120 && !collected; ++i) world.Step();
    EXPECT_EQ(collected, 1);
    // The label is read in the same frame that ended the loop, so the counter must already be up
    // to date when the collected event has been raised.
    EXPECT_EQ(label->Text(), "42");
    EXPECT_FALSE(pickup->GetGameObject().ActiveSelf());  // back in its pool
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  }
  std::filesystem::remove_all(dataDir);
}

}  // namespace
