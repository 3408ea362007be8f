// The bulldozer: handed to the player, ridden with its camera, given back once its
// discoverable is built (and at the level change), clearing plots and the plots'
// reactions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/cameras/VirtualCamera.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/scene/Scene.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"
#include "gameplay/RegisterTypes.h"
#include "gameplay/devices/Bulldozer.h"
#include "gameplay/devices/DeviceAttributes.h"
#include "gameplay/devices/DeviceHandlers.h"
#include "gameplay/devices/Machines.h"
#include "gameplay/discovering/DiscoveringAttributes.h"
#include "units/cameras/CamerasController.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

using namespace gameplay;
using engine::GameObject;
using engine::Ref;
using fundamentals::EffectsTag;
using fundamentals::VariablesTag;

namespace {

// Plays rides on a bulldozer from handing it to the player until it is given back, then checks
// what clearing does to plots. The fixture's constructor builds the player and cameras, MakeLevel
// adds a second scene with the machine and the discoverable it serves, and Hand performs the seat
// behaviour that starts a ride. MakeLevel must therefore run before Hand. The player, published in
// the shared data manager, links both halves, and steps matter because a ride ends a frame after
// the discovery. This first type is an implementor that finds nothing, for behaviours that need
// one passed in.
struct NoImplementor : fundamentals::IImplementor {
  Ref<engine::Object> FindObject(const std::string&) override { return {}; }
};

// Counts its performs and interrupts, and what the implementor hands out as "Ground".
struct Reaction : fundamentals::IBehaviour {
  int performed = 0, interrupted = 0;
  engine::Object* ground = nullptr;
  void Perform(fundamentals::IImplementor& implementor) override {
    ++performed;
    // Stays null when the implementor knows no such object, so a test can tell a missing entry
    // from a wrong one.
    ground = implementor.FindObject("Ground").Get();
  }
  void Interrupt(fundamentals::IImplementor&) override { ++interrupted; }
};

// Adds an attribute under VariablesTag. The default argument is evaluated at each call, so two
// owners do not end up sharing one attribute.
template <class T>
void AddTo(fundamentals::IAttributable& a, std::shared_ptr<T> attribute = std::make_shared<T>()) {
  a.AddAttribute<VariablesTag, T>(nullptr, std::move(attribute));
}

class Bulldozer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gameplay::RegisterTypes(); }

  Bulldozer() {
    // The base scene: the player and the camera director.
    GameObject* director = GameObject::Create("Cameras");
    cameras = director->AddComponent<units::CamerasController>();
    cameras->Construct(data, events);
    mainCamera = GameObject::Create("MainCamera")->AddComponent<engine::VirtualCamera>();
    cameras->SetMainCamera(mainCamera);

    player = GameObject::Create("Player");
    // The player is put together while inactive, so its handlers are first enabled with their
    // attributes and references in place.
    player->SetActive(false);
    unit = player->AddComponent<units::Unit>();
    AddTo<units::DestinationPointAttribute>(*unit);
    AddTo<units::SpeedMultiplierAttribute>(*unit);
    AddTo<ActiveDeviceAttribute>(*unit);
    controller = player->AddComponent<engine::CharacterController>();
    auto* holder = player->AddComponent<ActiveDeviceAttributeHandler>();
    holder->SetAttributable(Ref<fundamentals::IAttributable>(unit));
    driving = player->AddComponent<DrivingAttributeHandler>();
    driving->SetAttributable(Ref<fundamentals::IAttributable>(unit));
    driving->_transform = &player->GetTransform();
    driving->_characterController = controller;
    // Starts the player on foot, so that Riding() turns true through the ride itself.
    driving->Deactivate();
    player->SetActive(true);
    // The seat and the bulldozer receive no direct reference to the player; this entry in the data
    // manager is what they share with it.
    data->SetData<fundamentals::IAttributable>("PlayerAttributable", Ref<engine::Trackable>(unit));
  }

  // The level: a plot group served by a bulldozer parked at (5, 0, 0), its camera a child.
  void MakeLevel(bool builtBefore = false) {
    level = &world.CreateScene("Level2");
    // Objects created from here on belong to the level, while the player stays in the scene it was
    // made in. Unloading the level later depends on this split.
    world.SetActiveScene(*level);
    target = GameObject::Create("Plots")->AddComponent<DiscoverableObject>();
    // Has to come before the bulldozer is activated, so that the machine finds its work already
    // done when it is enabled.
    if (builtBefore) target->Discover();
    GameObject* object = GameObject::Create("Bulldozer");
    object->SetActive(false);
    object->GetTransform().SetPosition({5, 0, 0});
    bulldozer = object->AddComponent<BulldozerDevice>();
    AddTo<units::DestinationPointAttribute>(*bulldozer);
    AddTo<units::SpeedMultiplierAttribute>(*bulldozer);
    body = object->AddComponent<engine::Rigidbody>();
    // Parked, the body is kinematic. A ride switches this off and its end switches it on again.
    body->SetIsKinematic(true);
    bulldozer->_rigidbody = body;
    bulldozer->_discoverable = target;
    camera = GameObject::Create("BulldozerCamera", &object->GetTransform())->AddComponent<engine::VirtualCamera>();
    camera->SetPriority(-1);
    bulldozer->_camera = camera;
    bulldozer->Construct(data);
    object->SetActive(true);
    seat.Construct(data, events);
    seat._device = bulldozer;
  }

  void Hand() { seat.Perform(implementor); }
  bool Riding() const { return driving->IsActive(); }
  // Compares with the fixture's own bulldozer, so holding another device would count as false. The
  // attribute is used unchecked and relies on the constructor having added it.
  bool Holds() { return unit->GetAttribute<VariablesTag, ActiveDeviceAttribute>()->Value().Get() == bulldozer; }

  // Declared first, so it exists before the constructor creates objects and is destroyed after the
  // other members. The raw pointers below point to objects of this world and own nothing.
  engine::World world;
  std::shared_ptr<fundamentals::DataManager> data = std::make_shared<fundamentals::DataManager>();
  std::shared_ptr<fundamentals::EventsManager> events = std::make_shared<fundamentals::EventsManager>();
  units::CamerasController* cameras;
  engine::VirtualCamera* mainCamera;
  GameObject* player;
  units::Unit* unit;
  engine::CharacterController* controller;
  DrivingAttributeHandler* driving;
  engine::Scene* level = nullptr;
  DiscoverableObject* target = nullptr;
  BulldozerDevice* bulldozer = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::VirtualCamera* camera = nullptr;
  SetPlayerDeviceBehaviour seat;
  NoImplementor implementor;
};

TEST_F(Bulldozer, ARideStartsWithTheCameraAndEndsOneFrameAfterTheDiscovery) {
  // Remembered because the ride parents the player to the bulldozer, which is in the level's
  // scene. The end must bring the player back here.
  engine::Scene* home = player->GetScene();
  MakeLevel();
  EXPECT_EQ((bulldozer->GetAttribute<VariablesTag, units::DestinationPointAttribute>()->Value()),
            engine::Vector3(5, 0, 1));  // one unit ahead
  Hand();
  EXPECT_TRUE(Holds());
  EXPECT_TRUE(Riding());
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_EQ(player->GetTransform().Parent(), &bulldozer->GetTransform());
  EXPECT_EQ(camera->GetTransform().Parent(), nullptr);  // detached, staying where it was
  EXPECT_EQ(engine::VirtualCamera::Live(), camera);

  world.Step();  // the one-frame wait: the discovery is listened to from now on
  // The discovery does not end the ride on the spot: the player is still riding until the next
  // step.
  target->Discover();
  EXPECT_TRUE(Riding());
  world.Step();
  EXPECT_FALSE(Holds());
  EXPECT_FALSE(Riding());
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(bulldozer->GetGameObject().ActiveSelf());
  EXPECT_EQ(player->GetScene(), home);
  // The player is set down one unit above the bulldozer's place at (5, 0, 0).
  EXPECT_EQ(player->GetTransform().Position(), engine::Vector3(5, 1, 0));
  // The main camera is checked one step after the ride has ended.
  world.Step();
  EXPECT_EQ(engine::VirtualCamera::Live(), mainCamera);
}

TEST_F(Bulldozer, ARideRunningAtTheLevelChangeEndsFirstAndThePlayerOutlivesTheLevel) {
  MakeLevel();
  Hand();
  world.StepFrames(3);
  ASSERT_TRUE(Riding());
  // The ride must end inside this call, without waiting for a frame. The player is a child of the
  // bulldozer at this point and would be destroyed with the level's scene.
  events->Fire<fundamentals::LevelUnloadingEvent>();
  EXPECT_FALSE(Riding());
  EXPECT_FALSE(Holds());
  world.UnloadScene(*level);
  world.Step();
  ASSERT_TRUE(Ref<GameObject>(player));
  EXPECT_TRUE(controller->Enabled());
}

TEST_F(Bulldozer, ABuiltDiscoverableHidesTheBulldozerAndAHandedOneComesBackAfterAFrame) {
  MakeLevel(true);
  EXPECT_FALSE(bulldozer->GetGameObject().ActiveSelf());
  // Handing over works although the machine is hidden. The ride then lasts just the one-frame
  // wait, since there is no discovery left to wait for.
  Hand();
  EXPECT_TRUE(Riding());
  world.Step();
  EXPECT_FALSE(Riding());
  EXPECT_FALSE(Holds());
}

TEST_F(Bulldozer, ADiscoveryAfterTheRideEndedGivesNothingBack) {
  MakeLevel();
  Hand();
  world.Step();
  target->Discover();
  // The discovery has already set the delayed return going when this attribute ends the ride. Two
  // frames later no such attribute may remain on the player, neither this one nor one added late
  // by the waiting return.
  unit->AddAttribute<EffectsTag, DeactivateDeviceAttribute>();  // given back in the same frame
  ASSERT_FALSE(Holds());
  world.StepFrames(2);
  EXPECT_FALSE((unit->ContainAttribute<EffectsTag, DeactivateDeviceAttribute>()));
  EXPECT_FALSE(Riding());
}

TEST_F(Bulldozer, ClearingDiscoversOnlyLandPlotsAndSlowsTheMachine) {
  MakeLevel();
  auto* plot = GameObject::Create("Plot")->AddComponent<LandPlotDiscoverable>();
  auto* space = GameObject::Create("Space")->AddComponent<economy::GameObjectSpace>();
  BulldozerClearFundamentBehaviour clear;
  clear._bulldozer = bulldozer;
  clear.Interplay(*space);  // not a plot: nothing

  clear.Interplay(*plot);  // no slow-down attribute: discovered all the same
  EXPECT_TRUE(plot->IsDiscovered());

  auto slowDown = std::make_shared<SlowDownEffectAttribute>(0.5f, 0.0f, 0.0f);
  bulldozer->AddAttribute<EffectsTag, SlowDownEffectAttribute>(nullptr, slowDown);
  auto* second = GameObject::Create("Plot2")->AddComponent<LandPlotDiscoverable>();
  clear.Interplay(*second);
  EXPECT_EQ(slowDown->Value(), 0.5f);  // never lowered
  slowDown->SetValue(0.1f);
  // The plot was discovered by the call before, yet the slow-down still applies. Clearing raises
  // the value to at least 0.3: 0.1 becomes 0.3, while the 0.5 above was left alone.
  clear.Interplay(*second);
  EXPECT_EQ(slowDown->Value(), 0.3f);
}

TEST_F(Bulldozer, APlotsReactionsRunOncePerDiscoveryWhileTheBulldozerHasWorkLeft) {
  MakeLevel();
  GameObject* plotObject = GameObject::Create("Plot");
  // Inactive while the handler gets its plot, bulldozer and reactions, because enabling already
  // decides between performing and interrupting.
  plotObject->SetActive(false);
  auto* plot = plotObject->AddComponent<LandPlotDiscoverable>();
  auto* handler = plotObject->AddComponent<BulldozerDiscoverAttributeHandler>();
  handler->SetAttributable(Ref<fundamentals::IAttributable>(plot));
  handler->_bulldozer = bulldozer;
  auto reaction = std::make_shared<Reaction>();
  handler->_discoverReactions = {reaction};
  GameObject* ground = GameObject::Create("ClearedGround");
  // The handler passes itself on as the source of named objects, so the reaction's lookup of
  // "Ground" has to end at this entry.
  handler->_objectsDictionary["Ground"] = Ref<engine::Object>(ground);
  plotObject->SetActive(true);
  EXPECT_EQ(reaction->interrupted, 1);  // not discovered yet

  plotObject->SetActive(false);
  plotObject->SetActive(true);  // re-enabled: still one subscription
  // A second subscription left over from the re-enabling would make this one discovery count
  // twice.
  plot->Discover();
  EXPECT_EQ(reaction->performed, 1);
  EXPECT_EQ(reaction->ground, ground);

  plotObject->SetActive(false);
  plotObject->SetActive(true);  // discovered and work left: performed again at enabling
  EXPECT_EQ(reaction->performed, 2);

  target->Discover();
  plotObject->SetActive(false);
  plotObject->SetActive(true);  // the bulldozer's work is done: interrupted instead
  EXPECT_EQ(reaction->performed, 2);
  // One interrupt from each of the first two enablings, before the discovery, and one from the
  // last. Disabling adds none.
  EXPECT_EQ(reaction->interrupted, 3);
}

}  // namespace
