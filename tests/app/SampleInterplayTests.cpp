// The first level's heap and delivery spot on the sample data, in the game scope the
// start scene builds (the level's scene holds components of every layer).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "economy/containers/SimpleItemProviders.h"
#include "economy/inventory/InventoryManager.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "economy/containers/ContainerAttributes.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/stations/BricksHeap.h"
#include "presentation/RegisterTypes.h"
#include "tests/TempFolder.h"

using namespace economy;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using fundamentals::CharacteristicsTag;
using fundamentals::DynamicsTag;

namespace {

// Boots the game from its start scene, then adds an object that both receives into and provides
// from "PlayerBackpack". Moving that object's transform and stepping the world drives the
// transfers, and the amounts are read back from the containers the inventory manager knows by id,
// so heap, backpack and delivery spot are tested together.
TEST(SampleInterplay, TheHeapFillsTheBackpackAndTheDeliverySpotTakesTheBricks) {
  presentation::RegisterTypes();
  const testing_support::TempFolder data("hotel-sample-interplay");
  engine::WorldSettings settings;
  settings.assetsRoot = GAME_ASSETS_DIR;
  settings.dataDir = data;
  engine::World world(settings);
  engine::DataFiles files(world);
  // Capturing starts before the scene loads, so the error check at the end covers loading as well
  // as the transfers.
  engine::LogCapture log;
  engine::Addressables::LoadSceneNow("Scenes/Boot", engine::LoadSceneMode::Single);
  world.StepFrames(60);
  auto* scope = engine::di::LifetimeScope::Root();
  ASSERT_TRUE(scope && scope->IsBuilt() && world.FindScene("Level1"));
  auto container = scope->Container();

  // A carrier of the backpack as a receiver and as a provider, anchored on itself.
  GameObject* carrier = world.CreateObject("Carrier");
  carrier->AddComponent<engine::CapsuleCollider>();
  // A kinematic body is not moved by forces or gravity, so the carrier stays where SetPosition
  // puts it.
  carrier->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  Ref<Transform> self(&carrier->GetTransform());
  auto* receiver = carrier->AddComponent<SimpleItemReceiver>();
  receiver->_itemContainerId = "PlayerBackpack";
  receiver->_overrideAttributes[std::make_shared<DynamicsTag>()] = {
      std::make_shared<ItemReceiverTransformAttribute>(self)};
  auto* provider = carrier->AddComponent<SimpleItemProvider>();
  provider->_itemContainerId = "PlayerBackpack";
  provider->_overrideAttributes[std::make_shared<DynamicsTag>()] = {
      std::make_shared<ItemProviderTransformAttribute>(self)};
  // Container ids and override attributes have to be set before this call, because injection is
  // when the receiver and provider bind to their container and pass their attributes on to it.
  container->InjectGameObject(*carrier);
  auto inventory = container->Resolve<InventoryManager>();
  Ref<IItemsContainer> backpack = inventory->GetItemContainer("PlayerBackpack");
  Ref<IItemsContainer> spot = inventory->GetItemContainer("DeliverySpot");
  ASSERT_TRUE(backpack && spot);
  // The heap makes its bricks: it holds no stock.
  ASSERT_NE(world.FindObject("BricksHeap")->GetComponent<gameplay::BricksHeap>(), nullptr);
  // Read from the loaded container, so the expected amounts follow the game data instead of a
  // number fixed here.
  const int capacity = backpack->GetAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>()->MaxValue();

  carrier->GetTransform().SetPosition(world.FindObject("BricksHeap")->GetTransform().Position());
  world.StepSeconds(4);
  EXPECT_EQ(backpack->GetItemAmount("Bricks"), capacity);  // filled up to what it carries
  EXPECT_TRUE(backpack->ReceivingRequests().empty());
  // Back at the heap after a while, full: the label comes up over the player's head.
  Transform* head = world.FindObject("Player")->GetTransform().Find("HeadAnchor");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->ChildCount(), 0) << "refused every frame while it filled up: no label";
  // The carrier has to leave and come back: the check above shows that filling up on the spot
  // brings no label.
  carrier->GetTransform().SetPosition({0, 0, -10});
  world.StepSeconds(1);
  carrier->GetTransform().SetPosition(world.FindObject("BricksHeap")->GetTransform().Position());
  world.StepSeconds(0.3);
  // Stops the test when there is no label, since the next lines read child 0.
  ASSERT_EQ(head->ChildCount(), 1);
  EXPECT_EQ(head->GetChild(0)->GetGameObject().Name(), "CapacityLabel");
  EXPECT_TRUE(head->GetChild(0)->GetGameObject().ActiveInHierarchy());

  carrier->GetTransform().SetPosition(world.FindObject("DeliverySpot")->GetTransform().Position());
  world.StepSeconds(4);
  // Both ends are checked, so a brick lost or doubled on the way would show: the backpack drops
  // from its capacity to 0 and the spot ends with exactly that capacity.
  EXPECT_EQ(backpack->GetItemAmount("Bricks"), 0);
  EXPECT_EQ(spot->GetItemAmount("Bricks"), capacity);
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
