#pragma once
// Particle effects of world events. Four components spawn a one-shot pooled effect
// (ParticleSystemInstance) through the asset pipeline, leave it in the world where it
// appeared and give it back once its particles stopped; MovingEffect plays and stops a
// system of its own object while its unit carries the moving marker.
//
// Promises:
// - The spawn routine: nothing without a contract with a valid key, and nothing when
//   its source is already cancelled (an effect obtained then would be pooled on a
//   revoked contract). The instance comes at the contract's container, is placed at
//   its origin with no rotation and detached (world placement kept); it is released
//   when its particles stopped or the source is cancelled. The components never start
//   the particles: an effect template plays when its object activates.
// - Sources: a level source (made at Construct, cancelled at LevelUnloadingEvent) for
//   AppearingEffects and DiscoverableEffects; an enabling source (made at each
//   enabling, cancelled at disabling) for the others.
// - ParticleSystemInstance raises OnReleased once per release: through its disabling
//   when it was active and enabled, directly otherwise; any other disabling raises it
//   too, so its provider always learns it is free.
// - UpgradeEffectsController lives with the player for the whole run: it queues its
//   contract for the level change again at each spawn. A key listed twice spawns once.
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/upgrades/Upgrades.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/attributes/IAssetInstance.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "fundamentals/services/EventsManager.h"
#include "gameplay/discovering/IDiscoverable.h"

namespace gameplay {

using ParticleSystems = std::vector<engine::Ref<engine::ParticleSystem>>;

class ParticleSystemInstance : public engine::Component, public virtual fundamentals::IAssetInstance {
 public:
  const std::string& AssetGUID() const override { return _guid; }
  void SetAssetGUID(std::string guid) override { _guid = std::move(guid); }
  engine::GameObject* AssetObject() const override { return &GetGameObject(); }

  engine::ParticleSystem* Particles() const { return _particles.Get(); }
  void Release();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ParticleSystem> _particles;

 protected:
  void OnDisable() override;

 private:
  std::string _guid;
};

using EffectContract = fundamentals::AddressableInstantiateContract<ParticleSystemInstance>;
using EffectContractPtr = std::shared_ptr<EffectContract>;

class ParticlesController : public engine::Component {
 public:
  // Starts each existing entry that does not play yet.
  virtual void PlayParticles(const ParticleSystems& particles);
  // Resets each existing entry to the start (children included) and starts it.
  virtual void ReloadParticles(const ParticleSystems& particles);
  // Stops each existing entry that plays (children included).
  virtual void StopParticles(const ParticleSystems& particles);

  // The spawn routine; it holds nothing of the component that starts it.
  static engine::Task<void> SpawnEffect(std::shared_ptr<frame::AssetsManager> assetsManager, EffectContractPtr contract,
                                        engine::CancellationToken token);
};

class AppearingEffects : public ParticlesController {
 public:
  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager);
  void HandleLevelUnloading();
  void SpawnAppearingFX();
  void SpawnDisappearingFX();

  void Serialize(engine::Archive& archive) override;

  EffectContractPtr _appearingFx;
  EffectContractPtr _disappearingFx;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task<void> AppearWhenInjected(engine::CancellationToken token);

  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  engine::CancellationTokenSource _cancellationSource;
  std::unique_ptr<engine::CancellationTokenSource> _cancellationTokenSource;
};

// A discovery spawns the effect and pops the container: from scale 0 to 1.1 in 0.3 s,
// then to 1 in 0.2 s (the tweens' default easing). Objects restored at registration
// are discovered before it listens.
class DiscoverableEffects : public ParticlesController {
 public:
  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager);
  void HandleLevelUnloading();
  void HandleDiscovering(IDiscoverable& discoverable);
  void SpawnProjectile();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<IDiscoverable> _discoverable;
  engine::Ref<engine::Transform> _descoverableContainer;
  EffectContractPtr _discoverParticles;

 protected:
  void Awake() override;

 private:
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  engine::CancellationTokenSource _cancellationSource;
};

class ItemReceivingEffect : public ParticlesController {
 public:
  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager);
  void HandleItemReceiving(const std::string& id, int amount);
  void SpawnReceivingFX();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<economy::IItemReceiver> _itemReceiver;
  EffectContractPtr _upgradeFx;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  engine::CancellationTokenSource _cancellationSource;
  engine::Ref<economy::IItemReceiver> _subscribed;
};

class UpgradeEffectsController : public ParticlesController {
 public:
  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<economy::UpgradesManager> upgradesManager);
  void HandleUpgrade(const std::string& key);
  void SpawnUpgradeFX();

  void Serialize(engine::Archive& archive) override;

  std::vector<std::string> _upgradeKeys;
  EffectContractPtr _upgradeFx;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<economy::UpgradesManager> _upgradesManager;
  engine::CancellationTokenSource _cancellationSource;
};

class MovingEffect : public ParticlesController {
 public:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HandleAttributeRemoving(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _attributable;
  engine::Ref<engine::ParticleSystem> _particles;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace gameplay
