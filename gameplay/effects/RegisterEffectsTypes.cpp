/*
 * Binds the effect components to text names, so a new effect component needs its own line here.
 */
#include "gameplay/effects/RegisterEffectsTypes.h"

#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "gameplay/RegisterClass.h"
#include "gameplay/effects/ParticleEffects.h"

namespace gameplay {

void RegisterEffectsTypes() {
  Add<ParticleSystemInstance>("ParticleSystemInstance");
  // EffectContract is built on ParticleSystemInstance, so the contract fields of the effect
  // components rely on this call besides the Add lines.
  fundamentals::RegisterInstantiateContracts<ParticleSystemInstance>();
  Add<ParticlesController>("ParticlesController");
  Add<AppearingEffects>("AppearingEffects");
  Add<DiscoverableEffects>("DiscoverableEffects");
  Add<ItemReceivingEffect>("ItemReceivingEffect");
  Add<UpgradeEffectsController>("UpgradeEffectsController");
  Add<MovingEffect>("MovingEffect");
}

}  // namespace gameplay
