/*
 * Spawns short effects in answer to world events and switches the particles of moving units. The
 * spawning components queue their contract in Construct, so that the asset is requested ahead of
 * its use, and later pass it with a cancellation token to the shared SpawnEffect routine. That
 * routine gets an instance, places it, waits until its particles stop or the token is cancelled,
 * and releases it. Which source gives the token decides how long an effect may live: until the
 * level unloads, or until its component is disabled. MovingEffect spawns nothing and follows
 * attribute events instead.
 */
#include "gameplay/effects/ParticleEffects.h"

#include <algorithm>

#include "engine/async/Wait.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/tween/Tween.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/Events.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

using engine::Ref;
using engine::Task;

// ---------------------------------------------------------------- instance

void ParticleSystemInstance::Release() {
  // Read before SetActive, which changes the answer. An active, enabled instance is announced by
  // OnDisable during the next call; an inactive or disabled one gets no such call, so the last
  // line announces it.
  const bool notifiedByDisabling = IsActiveAndEnabled();
  GetGameObject().SetActive(false);
  if (!notifiedByDisabling) OnReleased.Raise(*this);
}

// Release counts on this call for an active instance, so a second raise on that path would report
// one release twice.
void ParticleSystemInstance::OnDisable() { OnReleased.Raise(*this); }

// The asset GUID is not archived; it is given at run time through SetAssetGUID.
void ParticleSystemInstance::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_particles", _particles);
}

// ---------------------------------------------------------------- controller

void ParticlesController::PlayParticles(const ParticleSystems& particles) {
  for (const auto& entry : particles)
    if (engine::ParticleSystem* system = entry.Get(); system && !system->IsPlaying()) system->Play();
}

void ParticlesController::ReloadParticles(const ParticleSystems& particles) {
  for (const auto& entry : particles) {
    engine::ParticleSystem* system = entry.Get();
    if (!system) continue;
    // Rewinding first makes a system that is already playing start over, where PlayParticles would
    // leave it alone.
    system->Simulate(0, true, true);
    system->Play();
  }
}

void ParticlesController::StopParticles(const ParticleSystems& particles) {
  for (const auto& entry : particles)
    if (engine::ParticleSystem* system = entry.Get(); system && system->IsPlaying()) system->Stop(true);
}

// The parameters are taken by value because the coroutine outlives the call: its frame keeps the
// manager, contract and token alive even when the component that started it is gone.
Task<void> ParticlesController::SpawnEffect(std::shared_ptr<frame::AssetsManager> assetsManager,
                                            EffectContractPtr contract, engine::CancellationToken token) {
  if (!assetsManager || !contract || !contract->AssetReference().RuntimeKeyIsValid()) co_return;
  if (token.IsCancellationRequested()) co_return;
  // The request itself takes no token, so a cancellation that arrives while the asset loads takes
  // effect only at the wait below, and the instance is still released.
  Ref<ParticleSystemInstance> instance = co_await assetsManager->GetAsset<ParticleSystemInstance>(contract);
  if (!instance) co_return;
  engine::Transform& placement = instance->GetTransform();
  // The local position is zeroed while the instance still hangs under its container, which puts it
  // at the container's place. Detaching first would turn the same zero into the world origin.
  placement.SetLocalPosition(engine::math::Zero);
  placement.SetRotation(engine::math::Identity);
  placement.SetParent(nullptr, true);

  // The reference is resolved anew at each check. An instance that is gone, or one without a
  // particle system, counts as stopped, so the wait cannot hang on it.
  auto stopped = [instance] {
    ParticleSystemInstance* i = instance.Get();
    engine::ParticleSystem* particles = i ? i->Particles() : nullptr;
    return !particles || !particles->IsPlaying();
  };
  // Cancellation is swallowed here because it only ends the wait early: both outcomes must reach
  // the release below.
  try {
    co_await engine::Until(stopped, token);
  } catch (const engine::OperationCanceledError&) {
  }
  // Resolved once more, as the instance may have been destroyed during the wait.
  if (ParticleSystemInstance* i = instance.Get()) i->Release();
}

// ---------------------------------------------------------------- appearing

void AppearingEffects::Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                                 std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  _assetsManager = std::move(assetsManager);
  _eventsManager = std::move(eventsManager);
  if (_assetsManager) {
    _assetsManager->EnqueueContract(_appearingFx);
    _assetsManager->EnqueueContract(_disappearingFx);
  }
  // A fresh source for each Construct: one cancelled by an earlier unloading stays cancelled and
  // would block every later spawn.
  _cancellationSource = engine::CancellationTokenSource();
  if (_eventsManager)
    _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &AppearingEffects::HandleLevelUnloading>(this);
}

void AppearingEffects::HandleLevelUnloading() {
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &AppearingEffects::HandleLevelUnloading>(this);
  // Ends the waits of effects still playing, so they are released. It also makes the disappearing
  // effect of objects disabled after this point do nothing, since SpawnEffect returns at once on a
  // cancelled token.
  _cancellationSource.Cancel();
}

// This second source covers only the wait for injection. The effects run on the level source, so
// disabling the object does not cut them short.
void AppearingEffects::OnEnable() {
  _cancellationTokenSource = std::make_unique<engine::CancellationTokenSource>();
  StartRoutine(AppearWhenInjected(_cancellationTokenSource->Token()));
}

// Enabling can come before Construct, so the appearing effect waits until the assets manager is
// set. If it is set already, the wait has nothing left to wait for.
Task<void> AppearingEffects::AppearWhenInjected(engine::CancellationToken token) {
  auto injected = [this] { return _assetsManager != nullptr; };
  try {
    co_await engine::Until(injected, token);
  } catch (const engine::OperationCanceledError&) {
    // Disabled before the injection came: the object shows no appearing effect for this enabling.
    co_return;
  }
  SpawnAppearingFX();
}

void AppearingEffects::OnDisable() {
  if (_cancellationTokenSource) _cancellationTokenSource->Cancel();
  // Works on a component that is being disabled because the routine needs nothing from it. Without
  // an assets manager, when Construct has not run, the routine returns at once.
  SpawnDisappearingFX();
}

void AppearingEffects::SpawnAppearingFX() { SpawnEffect(_assetsManager, _appearingFx, _cancellationSource.Token()).Forget(); }

void AppearingEffects::SpawnDisappearingFX() {
  SpawnEffect(_assetsManager, _disappearingFx, _cancellationSource.Token()).Forget();
}

void AppearingEffects::Serialize(engine::Archive& archive) {
  ParticlesController::Serialize(archive);
  archive.Field("_appearingFx", _appearingFx);
  archive.Field("_disappearingFx", _disappearingFx);
}

// ---------------------------------------------------------------- discovering

void DiscoverableEffects::Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                                    std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  _assetsManager = std::move(assetsManager);
  _eventsManager = std::move(eventsManager);
  if (_assetsManager) _assetsManager->EnqueueContract(_discoverParticles);
  _cancellationSource = engine::CancellationTokenSource();
  if (_eventsManager)
    _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &DiscoverableEffects::HandleLevelUnloading>(this);
}

void DiscoverableEffects::HandleLevelUnloading() {
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &DiscoverableEffects::HandleLevelUnloading>(this);
  _cancellationSource.Cancel();
}

void DiscoverableEffects::Awake() {
  if (IDiscoverable* discoverable = _discoverable.Get())
    discoverable->OnDiscovered().Subscribe<&DiscoverableEffects::HandleDiscovering>(this);
}

void DiscoverableEffects::HandleDiscovering(IDiscoverable&) {
  // Spawned before the container check, so an object without a container still shows its effect.
  SpawnProjectile();
  engine::Transform* container = _descoverableContainer.Get();
  if (!container) return;
  // Set at once rather than by a tween, so the container is hidden from the first moment and the
  // first step grows from zero. The two appended steps follow each other, 0.5 s in all.
  container->SetLocalScale(engine::math::Zero);
  engine::Sequence pop = engine::tween::NewSequence();
  pop.Append(engine::tween::ScaleTo(_descoverableContainer, 1.1f, 0.3f));
  pop.Append(engine::tween::ScaleTo(_descoverableContainer, 1.0f, 0.2f));
}

void DiscoverableEffects::SpawnProjectile() {
  SpawnEffect(_assetsManager, _discoverParticles, _cancellationSource.Token()).Forget();
}

void DiscoverableEffects::Serialize(engine::Archive& archive) {
  ParticlesController::Serialize(archive);
  archive.Field("_discoverable", _discoverable);
  archive.Field("_descoverableContainer", _descoverableContainer);
  archive.Field("_discoverParticles", _discoverParticles);
}

// ---------------------------------------------------------------- receiving

void ItemReceivingEffect::Construct(std::shared_ptr<frame::AssetsManager> assetsManager) {
  _assetsManager = std::move(assetsManager);
  if (_assetsManager) _assetsManager->EnqueueContract(_upgradeFx);
}

void ItemReceivingEffect::OnEnable() {
  // A cancelled source cannot be used again, so each enabling needs a new one after OnDisable
  // cancelled the last.
  _cancellationSource = engine::CancellationTokenSource();
  // Remembers the receiver actually listened to, so OnDisable unsubscribes from that one even if
  // _itemReceiver is reassigned in the meantime.
  _subscribed = _itemReceiver;
  if (economy::IItemReceiver* receiver = _subscribed.Get())
    receiver->OnItemReceived().Subscribe<&ItemReceivingEffect::HandleItemReceiving>(this);
}

void ItemReceivingEffect::OnDisable() {
  // Effects of this component that are still playing are released now instead of running to their
  // end.
  _cancellationSource.Cancel();
  if (economy::IItemReceiver* receiver = _subscribed.Get())
    receiver->OnItemReceived().Unsubscribe<&ItemReceivingEffect::HandleItemReceiving>(this);
  _subscribed.Reset();
}

// The id and the amount do not matter: each receipt starts one effect, and several may play at the
// same time.
void ItemReceivingEffect::HandleItemReceiving(const std::string&, int) { SpawnReceivingFX(); }

void ItemReceivingEffect::SpawnReceivingFX() {
  SpawnEffect(_assetsManager, _upgradeFx, _cancellationSource.Token()).Forget();
}

void ItemReceivingEffect::Serialize(engine::Archive& archive) {
  ParticlesController::Serialize(archive);
  archive.Field("_itemReceiver", _itemReceiver);
  archive.Field("_upgradeFx", _upgradeFx);
}

// ---------------------------------------------------------------- upgrades

void UpgradeEffectsController::Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                                         std::shared_ptr<economy::UpgradesManager> upgradesManager) {
  _assetsManager = std::move(assetsManager);
  _upgradesManager = std::move(upgradesManager);
  if (_assetsManager) _assetsManager->EnqueueContract(_upgradeFx);
}

// The upgrades manager must be set before the object is enabled, because Construct itself does not
// subscribe.
void UpgradeEffectsController::OnEnable() {
  _cancellationSource = engine::CancellationTokenSource();
  if (_upgradesManager) _upgradesManager->OnUpgraded.Subscribe<&UpgradeEffectsController::HandleUpgrade>(this);
}

void UpgradeEffectsController::OnDisable() {
  _cancellationSource.Cancel();
  if (_upgradesManager) _upgradesManager->OnUpgraded.Unsubscribe<&UpgradeEffectsController::HandleUpgrade>(this);
}

// Keys outside the list are ignored, so an empty list reacts to no upgrade.
void UpgradeEffectsController::HandleUpgrade(const std::string& key) {
  if (std::find(_upgradeKeys.begin(), _upgradeKeys.end(), key) != _upgradeKeys.end()) SpawnUpgradeFX();
}

void UpgradeEffectsController::SpawnUpgradeFX() {
  // Queued again for each level: the player outlives the level that queued it first.
  if (_assetsManager) _assetsManager->EnqueueContract(_upgradeFx);
  SpawnEffect(_assetsManager, _upgradeFx, _cancellationSource.Token()).Forget();
}

void UpgradeEffectsController::Serialize(engine::Archive& archive) {
  ParticlesController::Serialize(archive);
  archive.Field("_upgradeKeys", _upgradeKeys);
  archive.Field("_upgradeFx", _upgradeFx);
}

// ---------------------------------------------------------------- moving

namespace {
// Both parts must match: the moving attribute under another tag does not count. A null tag or
// attribute gives false, since dynamic_cast of a null pointer yields null.
bool IsMoving(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) {
  return dynamic_cast<const fundamentals::EffectsTag*>(tag.get()) &&
         dynamic_cast<const units::MovingEffectAttribute*>(attribute.get());
}
}  // namespace

void MovingEffect::OnEnable() {
  fundamentals::IAttributable* unit = _attributable.Get();
  if (!unit) return;
  unit->OnAttributeAdded.Subscribe<&MovingEffect::HandleAttributeAdding>(this);
  unit->OnAttributeRemoved.Subscribe<&MovingEffect::HandleAttributeRemoving>(this);
  // Catches up with a unit that was already moving before this component listened, for which no
  // adding event will come.
  if (unit->ContainAttribute<fundamentals::EffectsTag, units::MovingEffectAttribute>()) PlayParticles({_particles});
}

void MovingEffect::OnDisable() {
  // Reads _attributable again instead of a remembered copy, so the field must not be changed while
  // the component is enabled.
  fundamentals::IAttributable* unit = _attributable.Get();
  if (!unit) return;
  unit->OnAttributeAdded.Unsubscribe<&MovingEffect::HandleAttributeAdding>(this);
  unit->OnAttributeRemoved.Unsubscribe<&MovingEffect::HandleAttributeRemoving>(this);
}

void MovingEffect::HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) {
  if (IsMoving(tag, attribute)) PlayParticles({_particles});
}

void MovingEffect::HandleAttributeRemoving(const fundamentals::TagPtr& tag,
                                           const fundamentals::AttributePtr& attribute) {
  if (IsMoving(tag, attribute)) StopParticles({_particles});
}

void MovingEffect::Serialize(engine::Archive& archive) {
  ParticlesController::Serialize(archive);
  archive.Field("_attributable", _attributable);
  archive.Field("_particles", _particles);
}

}  // namespace gameplay
