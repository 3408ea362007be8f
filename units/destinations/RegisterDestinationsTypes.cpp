/*
 * Ties the classes of this folder to the names that data files use for them. It has to run before
 * such data is read: DestinationsConfig, for one, drops contracts whose pointer class name is not
 * registered.
 */
#include "units/destinations/RegisterDestinationsTypes.h"

#include <string>

#include "engine/di/RegisterClass.h"
#include "engine/serialization/TypeRegistry.h"
#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "units/destinations/DestinationPointer.h"
#include "units/destinations/DestinationTargets.h"
#include "units/destinations/DestinationsConfig.h"
#include "units/destinations/DestinationsManager.h"
#include "units/destinations/DestinationsManagerInstaller.h"
#include "units/destinations/IDestination.h"
#include "units/destinations/PlayerDestinationPointerController.h"
#include "units/destinations/PointerBehaviours.h"

namespace units {
namespace {

// Name("DestinationTarget") gives "Implementations.Units.DestinationTarget, Units". Saved data
// contains this full form, so changing the pattern or a name passed to it breaks the match with
// existing files.
std::string Name(const char* name) { return std::string("Implementations.Units.") + name + ", Units"; }

template <class T>
void Add(const char* name) {
  engine::RegisterClass<T>(Name(name));
}

}  // namespace

void RegisterDestinationsTypes() {
  // These four get a name without going through RegisterClass. IDestination and PointerBehaviour
  // have pure virtual methods, so no instance of them could be made.
  engine::TypeRegistry::RegisterName<IDestination>(Name("IDestination"));
  engine::TypeRegistry::RegisterName<DestinationsManager>(Name("DestinationsManager"));
  engine::TypeRegistry::RegisterName<DestinationPointer>(Name("DestinationPointer"));
  engine::TypeRegistry::RegisterName<PointerBehaviour>(Name("PointerBehaviour"));
  Add<ObjectDestinationPointer>("ObjectDestinationPointer");
  Add<PlayerDirectionPointer>("PlayerDirectionPointer");
  Add<DestinationsConfig>("DestinationsConfig");
  Add<DestinationsManagerInstaller>("DestinationsManagerInstaller");
  Add<DestinationTarget>("DestinationTarget");
  Add<StaticDestinationTarget>("StaticDestinationTarget");
  Add<DestinationTester>("DestinationTester");
  Add<SetPointerToDestinationBehaviour>("SetPointerToDestinationBehaviour");
  Add<SetPointerToTransformBehaviour>("SetPointerToTransformBehaviour");
  Add<PlayerDestinationPointerController>("PlayerDestinationPointerController");
  // Done for the base class because DestinationsConfig stores its contracts as contracts of
  // DestinationPointer, whichever pointer class the entry is keyed by.
  fundamentals::RegisterInstantiateContracts<DestinationPointer>();
}

}  // namespace units
