/*
 * Dresses the hero's skinned mesh in two ways: one behaviour swaps mesh and material at once, the
 * other waits for a particle effect and attaches it. Both ask the implementor for the renderer
 * under `_meshKey`. The effect goes from Perform into the coroutine Spawn, and Interrupt revokes
 * the same contract that Spawn requested.
 */
#include "units/characters/HeroBehaviours.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"

namespace units {

namespace {
constexpr const char* kArcadeIdleKey = "IsArcadeIdle";
}

void HeroMeshChangeBehaviour::Perform(fundamentals::IImplementor& implementor) {
  engine::Ref<engine::SkinnedMeshRenderer> mesh = implementor.Get<engine::SkinnedMeshRenderer>(_meshKey);
  if (!mesh) {
    engine::Log::Info("Error, mesh renderer doesn't exist!");
    return;
  }
  mesh->SetSharedMesh(_skinMesh);
  mesh->SetSharedMaterial(_skinMaterial);
}

void HeroMeshChangeBehaviour::Serialize(engine::Archive& archive) {
  fundamentals::IBehaviour::Serialize(archive);
  archive.Field("_skinMesh", _skinMesh);
  archive.Field("_skinMaterial", _skinMaterial);
  archive.Field("_meshKey", _meshKey);
}

void HeroMeshFXChangeBehaviour::Construct(std::shared_ptr<frame::AssetsManager> assetManager) {
  _assetManager = std::move(assetManager);
}

void HeroMeshFXChangeBehaviour::Perform(fundamentals::IImplementor& implementor) {
  engine::Ref<engine::SkinnedMeshRenderer> mesh = implementor.Get<engine::SkinnedMeshRenderer>(_meshKey);
  // Interrupt makes the same object test, so while that object's presence does not change, a
  // skipped spawn is paired with a skipped revoke.
  if (implementor.FindObject(kArcadeIdleKey) || !mesh) return;
  Spawn(std::move(mesh)).Forget();
}

engine::Task<void> HeroMeshFXChangeBehaviour::Spawn(engine::Ref<engine::SkinnedMeshRenderer> mesh) {
  if (!_assetManager) co_return;
  // Taken before the wait, because afterwards `this` may no longer exist and only this reference
  // can tell.
  engine::Ref<HeroMeshFXChangeBehaviour> self(this);
  // A local shared pointer keeps the manager alive during the wait even if the behaviour is
  // destroyed.
  std::shared_ptr<frame::AssetsManager> assets = _assetManager;
  engine::Ref<engine::ParticleSystem> effect = co_await assets->GetAsset<engine::ParticleSystem>(_particlesFX);
  if (!self || !effect || !mesh) co_return;
  effect->Shape().skinnedMeshRenderer = mesh;
  effect->GetTransform().SetParent(&mesh->GetTransform(), true);
  // Played last, so emission starts with the shape and parent already set.
  effect->Play();
}

void HeroMeshFXChangeBehaviour::Interrupt(fundamentals::IImplementor& implementor) {
  if (implementor.FindObject(kArcadeIdleKey) || !_assetManager) return;
  _assetManager->RevokeAsset(_particlesFX);
}

void HeroMeshFXChangeBehaviour::Serialize(engine::Archive& archive) {
  fundamentals::IBehaviour::Serialize(archive);
  archive.Field("_particlesFX", _particlesFX);
  archive.Field("_meshKey", _meshKey);
}

}  // namespace units
