// Particle effects: the pooled instance's release notices, the spawn routine's release
// on stop and on cancel, each component's source, and the moving unit's particles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/ItemsContainers.h"
#include "engine/runtime/World.h"
#include "engine/scene/Scene.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AssetsService.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/Events.h"
#include "gameplay/RegisterTypes.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/effects/ParticleEffects.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

using namespace gameplay;
using engine::GameObject;
using engine::Ref;

namespace {

class Effects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gameplay::RegisterTypes(); }

  Effects() {
    // The manager gets a service with a single provider, the one that instantiates addressable
    // assets. The manager itself is shared, so effects can hold it beyond a single call.
    assets->Construct(std::make_shared<frame::AssetsService>(
        std::vector<std::shared_ptr<frame::IAssetsProvider>>{std::make_shared<frame::AddressableInstantiateProvider>()}));
  }

  // An effect contract of the sample puff (0.8 s + 0.4 s) at `container`.
  EffectContractPtr Contract(engine::Transform* container, const std::string& key = "Effects/Puff") {
    return std::make_shared<EffectContract>(fundamentals::ComponentReference<ParticleSystemInstance>(key),
                                            Ref<engine::Transform>(container));
  }
  template <class C>
  C& Make(const std::string& name, const std::function<void(C&)>& setup) {
    // The object stays inactive until `setup` has run, because the component's enabling needs its
    // references and the services passed to Construct.
    auto* object = GameObject::Create(name);
    object->SetActive(false);
    auto* component = object->AddComponent<C>();
    setup(*component);
    object->SetActive(true);
    return *component;
  }
  // The effect instances out in the world (active), and all of them.
  int Playing() const {
    // Released instances go back to the pool as inactive objects, so counting the active ones
    // gives the effects now playing, while Instances() also counts the pooled ones.
    int n = 0;
    for (auto* i : Instances())
      if (i->GetGameObject().ActiveSelf()) ++n;
    return n;
  }
  std::vector<ParticleSystemInstance*> Instances() const {
    std::vector<ParticleSystemInstance*> out;
    // Goes through every scene from the roots, since an effect may have been detached from its
    // container. The `true` includes inactive objects; without it pooled instances would be
    // missed.
    for (engine::Scene* scene : world.Scenes())
      for (GameObject* root : scene->RootObjects())
        for (auto* i : root->GetComponentsInChildren<ParticleSystemInstance>(true)) out.push_back(i);
    return out;
  }

  // The settings are built in a lambda so that the world starts with the test data as its assets
  // root. `files` is constructed from the world and so has to be declared after it.
  engine::World world{[] {
    engine::WorldSettings s;
    s.assetsRoot = GAME_TEST_DATA_DIR "/assets";
    return s;
  }()};
  engine::DataFiles files{world};
  std::shared_ptr<frame::AssetsManager> assets = std::make_shared<frame::AssetsManager>();
  std::shared_ptr<fundamentals::EventsManager> events = std::make_shared<fundamentals::EventsManager>();
};

TEST_F(Effects, AnInstanceGivesOneNoticePerReleaseActiveOrNot) {
  GameObject* holder = GameObject::Create("Holder");
  auto* object = GameObject::Create("Fx", &holder->GetTransform());
  auto* instance = object->AddComponent<ParticleSystemInstance>();
  int notices = 0;
  instance->OnReleased.Subscribe([&](fundamentals::IAssetInstance&) { ++notices; });
  instance->Release();
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(object->ActiveSelf());
  // The object is already inactive here, so the notice cannot depend on the object being switched
  // off by the call.
  instance->Release();
  EXPECT_EQ(notices, 2);
  // Releasing left the object inactive. It has to be on again, or switching off the parent would
  // not disable it and there would be no third notice.
  object->SetActive(true);
  holder->SetActive(false);  // gone with its parent: the provider still learns it
  EXPECT_EQ(notices, 3);
}

TEST_F(Effects, ReceiptsSpawnOneEffectEachReleasedWhenItStopsOrAtOnceWhenDisabled) {
  auto* container = &GameObject::Create("Effects")->GetTransform();
  container->SetPosition({4, 0, 4});
  auto& receiver = *GameObject::Create("Receiver")->AddComponent<economy::MonoItemsContainer>();
  auto& effect = Make<ItemReceivingEffect>("ReceivingFx", [&](ItemReceivingEffect& e) {
    e._itemReceiver = Ref<economy::IItemReceiver>(&receiver);
    e._upgradeFx = Contract(container);
    e.Construct(assets);
  });
  // Three receipts within one frame must give three effects, not one shared or restarted effect.
  for (int i = 0; i < 3; ++i) receiver.OnItemReceived().Raise("Bricks", 1);
  world.StepFrames(2);
  ASSERT_EQ(Playing(), 3);
  for (auto* i : Instances()) {
    EXPECT_EQ(i->GetTransform().Parent(), nullptr);  // left where it appeared
    EXPECT_EQ(i->GetTransform().Position(), engine::Vector3(4, 0, 4));
  }
  // Only a little over 1.0 s has passed, less than the 1.2 s that the puff needs to finish, so
  // none may have been released yet.
  world.StepSeconds(1.0);
  EXPECT_EQ(Playing(), 3);
  world.StepSeconds(0.3);  // 0.8 s + 0.4 s have passed
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(Instances().size(), 3u);  // pooled, not destroyed

  receiver.OnItemReceived().Raise("Bricks", 1);
  receiver.OnItemReceived().Raise("Bricks", 1);
  world.StepFrames(2);
  EXPECT_EQ(Playing(), 2);
  // Disabling must not wait for the 1.2 s to run out: both effects are back after a single frame.
  effect.GetGameObject().SetActive(false);
  world.Step();
  EXPECT_EQ(Playing(), 0);
  receiver.OnItemReceived().Raise("Bricks", 1);  // no longer listened to
  world.StepFrames(2);
  EXPECT_EQ(Playing(), 0);
}

TEST_F(Effects, UpgradesSpawnOnceForAListedKeyAndQueueTheContractForEachLevel) {
  auto* container = &GameObject::Create("Effects")->GetTransform();
  auto upgrades = std::make_shared<economy::UpgradesManager>();
  auto& effect = Make<UpgradeEffectsController>("UpgradeFx", [&](UpgradeEffectsController& e) {
    // "Capacity" is listed twice on purpose. One upgrade must still spawn one effect, as the count
    // of 1 below shows.
    e._upgradeKeys = {"Capacity", "Capacity", "MovementSpeed"};
    e._upgradeFx = Contract(container);
    e.Construct(assets, upgrades);
  });
  upgrades->OnUpgraded.Raise("BuildingSpeed");
  world.StepFrames(2);
  // An unlisted key must not even create an instance, so this looks at all instances and not just
  // at the active ones.
  EXPECT_EQ(Instances().size(), 0u);
  upgrades->OnUpgraded.Raise("Capacity");
  world.StepFrames(2);
  EXPECT_EQ(Playing(), 1);
  // Longer than the puff's 1.2 s, so the instance is back in the pool when the contracts are
  // revoked; revoking has to destroy pooled instances as well.
  world.StepSeconds(1.3);
  assets->RevokeQueuedContracts();  // the first level change
  world.Step();
  EXPECT_EQ(Instances().size(), 0u);

  // The player lives on: the next level's spawn is queued for that level's change.
  upgrades->OnUpgraded.Raise("MovementSpeed");
  world.StepFrames(2);
  EXPECT_EQ(Playing(), 1);
  world.StepSeconds(1.3);
  // Finished but still pooled. It disappears with the second revoke only because the second spawn
  // queued the contract again; queuing it just once would leave this instance behind.
  EXPECT_EQ(Instances().size(), 1u);
  assets->RevokeQueuedContracts();
  world.Step();
  EXPECT_EQ(Instances().size(), 0u);
  (void)effect;
}

TEST_F(Effects, AppearingEffectsPlayAtEnablingAndDisablingButNotOnceTheLevelUnloads) {
  auto* container = &GameObject::Create("Effects")->GetTransform();
  // Both contracts are kept in local variables so that their reference counts can be read later,
  // to tell whether an effect was requested at all.
  EffectContractPtr appearing = Contract(container);
  EffectContractPtr disappearing = Contract(container, "Effects/Smoke");
  auto& effect = Make<AppearingEffects>("Sign", [&](AppearingEffects& e) {
    e._appearingFx = appearing;
    e._disappearingFx = disappearing;
    e.Construct(assets, events);
  });
  world.StepFrames(3);
  EXPECT_EQ(appearing->ReferencesCount(), 1);
  EXPECT_EQ(Playing(), 1);
  // Lets the appearing puff run out, so that any effect still playing at the end could only be the
  // disappearing one.
  world.StepSeconds(1.3);

  // Fired before the object is disabled: the component must already know of the unload when its
  // disabling would otherwise start the smoke.
  events->Fire<fundamentals::LevelUnloadingEvent>();
  effect.GetGameObject().SetActive(false);  // as the unload disables it
  world.StepFrames(3);
  EXPECT_EQ(disappearing->ReferencesCount(), 0);  // nothing obtained for a revoked level
  EXPECT_EQ(Playing(), 0);
}

TEST_F(Effects, ADiscoverySpawnsTheEffectAndPopsTheContainerUntilTheLevelUnloads) {
  auto* floor = GameObject::Create("Floor")->AddComponent<DiscoverableObject>();
  auto* walls = &GameObject::Create("Walls", &floor->GetTransform())->GetTransform();
  // Starts at 2 so that the end of the animation tells apart returning to the former scale and
  // going to 1.
  walls->SetLocalScale({2, 2, 2});
  auto* container = &GameObject::Create("Effects")->GetTransform();
  Make<DiscoverableEffects>("FloorFx", [&](DiscoverableEffects& e) {
    e._discoverable = Ref<IDiscoverable>(floor);
    e._descoverableContainer = walls;
    e._discoverParticles = Contract(container);
    e.Construct(assets, events);
  });
  floor->Discover();
  // The scale drops to 0 within the Discover call, before any frame is stepped.
  EXPECT_EQ(walls->LocalScale(), engine::Vector3(0));
  world.StepSeconds(0.3);
  // The pop overshoots: about 1.1 after 0.3 s, then back to exactly 1 by 0.55 s. The tolerance is
  // there because the value at this moment depends on where the frames fall.
  EXPECT_NEAR(walls->LocalScale().x, 1.1f, 0.02f);
  world.StepSeconds(0.25);
  EXPECT_EQ(walls->LocalScale(), engine::Vector3(1));  // 1 whatever it was before
  // After 0.55 s the puff has not reached its 1.2 s, so it is still playing when the unload comes.
  EXPECT_EQ(Playing(), 1);

  auto* plot = GameObject::Create("Plot")->AddComponent<DiscoverableObject>();
  // Set up without a container to scale, since this one is only there to be discovered after the
  // unload.
  auto& late = Make<DiscoverableEffects>("PlotFx", [&](DiscoverableEffects& e) {
    e._discoverable = Ref<IDiscoverable>(plot);
    e._discoverParticles = Contract(container, "Effects/Smoke");
    e.Construct(assets, events);
  });
  events->Fire<fundamentals::LevelUnloadingEvent>();
  world.Step();
  EXPECT_EQ(Playing(), 0);  // the first one's wait was cancelled
  // The discovery itself still happens, but the component no longer reacts: its contract is never
  // referenced, so no asset is held for a level that is going away.
  plot->Discover();
  world.StepFrames(3);
  EXPECT_EQ(late._discoverParticles->ReferencesCount(), 0);
}

TEST_F(Effects, AMovingUnitsParticlesPlayAtOnceAndStopWithTheMarker) {
  auto& unit = *GameObject::Create("Player")->AddComponent<units::Unit>();
  // The marker is there before the component is enabled, so playing has to start from the present
  // state and not from an added event.
  unit.AddAttribute<fundamentals::EffectsTag, units::MovingEffectAttribute>();
  auto* dust = GameObject::Create("Dust", &unit.GetTransform())->AddComponent<engine::ParticleSystem>();
  // Play on awake is turned off and the system stopped, so that anything seen playing below was
  // started by the moving effect.
  dust->SetPlayOnAwake(false);
  dust->SetLoop(true);
  dust->Stop();
  Make<MovingEffect>("MovingFx", [&](MovingEffect& e) {
    e._attributable = Ref<fundamentals::IAttributable>(&unit);
    e._particles = dust;
  });
  EXPECT_TRUE(dust->IsPlaying());
  // No frame is stepped between the marker changes and the checks: the particles must follow
  // within the same call.
  unit.RemoveAttribute<fundamentals::EffectsTag, units::MovingEffectAttribute>();
  EXPECT_FALSE(dust->IsPlaying());
  unit.AddAttribute<fundamentals::EffectsTag, units::MovingEffectAttribute>();
  EXPECT_TRUE(dust->IsPlaying());
}

}  // namespace
