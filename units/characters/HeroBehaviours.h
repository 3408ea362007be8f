#pragma once
// The two behaviours that dress the player's (hero's) skinned mesh directly.
//
// Promises:
// - HeroMeshChangeBehaviour sets the shared mesh and material of the skinned mesh
//   renderer the implementor hands out under `_meshKey`; without one it logs
//   "Error, mesh renderer doesn't exist!". Interrupt does nothing.
// - HeroMeshFXChangeBehaviour obtains its effect, makes its shape emit from that mesh,
//   seats it under the mesh (world placement kept) and plays it; Interrupt revokes the
//   effect's contract. With an object under "IsArcadeIdle" handed out, neither spawns
//   nor revokes. A mesh or behaviour gone during the wait ends it quietly.
#include <memory>
#include <string>

#include "engine/async/Task.h"
#include "engine/render/ParticleSystem.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace units {

class HeroMeshChangeBehaviour : public fundamentals::IBehaviour {
 public:
  void Interrupt(fundamentals::IImplementor&) override {}
  void Perform(fundamentals::IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Mesh> _skinMesh;
  engine::Ref<engine::Material> _skinMaterial;
  std::string _meshKey;
};

class HeroMeshFXChangeBehaviour : public fundamentals::IBehaviour {
 public:
  void Construct(std::shared_ptr<frame::AssetsManager> assetManager);

  void Interrupt(fundamentals::IImplementor& implementor) override;
  void Perform(fundamentals::IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

  std::shared_ptr<fundamentals::IAssetsContract<engine::ParticleSystem>> _particlesFX;
  std::string _meshKey;

 private:
  engine::Task<void> Spawn(engine::Ref<engine::SkinnedMeshRenderer> mesh);

  std::shared_ptr<frame::AssetsManager> _assetManager;
};

}  // namespace units
