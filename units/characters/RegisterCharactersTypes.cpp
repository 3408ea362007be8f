/*
 * Registers the character classes under their text names, together with the contracts that supply
 * particle systems.
 */
#include "units/characters/RegisterCharactersTypes.h"

#include <string>

#include "engine/di/RegisterClass.h"
#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "units/characters/Characters.h"
#include "units/characters/HeroBehaviours.h"

namespace units {
namespace {

template <class T>
void Add(const char* name) {
  // Callers pass the bare class name: "CharacterData" becomes
  // "Implementations.Units.CharacterData, Units".
  engine::RegisterClass<T>(std::string("Implementations.Units.") + name + ", Units");
}

}  // namespace

void RegisterCharactersTypes() {
  Add<CharacterData>("CharacterData");
  Add<CharacterAttribute>("CharacterAttribute");
  Add<CharactersConfig>("CharactersConfig");
  // CharactersManager itself is not in this list, because the installer registers it with the
  // container.
  Add<CharactersManagerInstaller>("CharactersManagerInstaller");
  Add<CharacterAttributeHandler>("CharacterAttributeHandler");
  Add<HeroMeshChangeBehaviour>("HeroMeshChangeBehaviour");
  Add<HeroMeshFXChangeBehaviour>("HeroMeshFXChangeBehaviour");
  // HeroMeshFXChangeBehaviour holds a contract for a particle system in `_particlesFX`; this
  // covers contracts of that asset type.
  fundamentals::RegisterInstantiateContracts<engine::ParticleSystem>();
}

}  // namespace units
