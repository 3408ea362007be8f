/*
 * Runs every registration of the units subsystem from one entry point: the economy's first, then
 * the pointer composite, two classes named here, and the movement, destination, camera and
 * character groups.
 */
#include "units/RegisterTypes.h"

#include <string>

#include "economy/RegisterTypes.h"
#include "engine/di/RegisterClass.h"
#include "engine/serialization/TypeRegistry.h"
#include "units/cameras/RegisterCamerasTypes.h"
#include "units/characters/RegisterCharactersTypes.h"
#include "units/destinations/RegisterDestinationsTypes.h"
#include "units/input/InputManagerInstaller.h"
#include "units/input/Interactable.h"
#include "units/input/PointerComposite.h"
#include "units/movement/RegisterMovementTypes.h"

namespace units {
namespace {

// "Implementations.Units.<class>, Units".
template <class T>
void Add(const char* name) {
  // The name is passed by hand and not derived from T, so renaming a class leaves its key
  // unchanged. "Interactable" becomes "Implementations.Units.Interactable, Units".
  engine::RegisterClass<T>(std::string("Implementations.Units.") + name + ", Units");
}

}  // namespace

void RegisterTypes() {
  economy::RegisterTypes();
  PointerComposite::Register();
  Add<Interactable>("Interactable");
  Add<InputManagerInstaller>("InputManagerInstaller");
  RegisterMovementTypes();
  RegisterDestinationsTypes();
  RegisterCamerasTypes();
  RegisterCharactersTypes();
}

}  // namespace units
