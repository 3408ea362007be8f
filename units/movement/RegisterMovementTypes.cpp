/*
 * Enters this module's attributes, units, input, movement strategies and handlers into the
 * engine's type registry. Two routes lead there: Add pairs a class with its full name through
 * RegisterClass, while RegisterName gives a name to the base types that others implement. Both
 * build the string with Name, so the prefix and suffix are kept in one place.
 */
#include "units/movement/RegisterMovementTypes.h"

#include <string>

#include "engine/di/RegisterClass.h"
#include "engine/serialization/TypeRegistry.h"
#include "units/movement/CharacterControllerPhysics.h"
#include "units/movement/DeathAttributeHandler.h"
#include "units/movement/DestinationHandlers.h"
#include "units/movement/IMovementBehaviour.h"
#include "units/movement/MovementStrategies.h"
#include "units/movement/NavMeshAgentHandler.h"
#include "units/units/FloatingJoystick.h"
#include "units/units/IInputProvider.h"
#include "units/units/InputBehaviours.h"
#include "units/units/JoystickInput.h"
#include "units/units/PlayerController.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

namespace units {
namespace {

// Name("Unit") gives "Implementations.Units.Unit, Units".
std::string Name(const char* name) { return std::string("Implementations.Units.") + name + ", Units"; }

// The class and its literal are paired by hand and the compiler does not compare them. Renaming a
// C++ class therefore leaves its registered name unchanged until the literal is edited too.
template <class T>
void Add(const char* name) {
  engine::RegisterClass<T>(Name(name));
}

}  // namespace

void RegisterMovementTypes() {
  // MarkerAttribute, the common base of the last three, gets no entry of its own.
  Add<DestinationPointAttribute>("DestinationPointAttribute");
  Add<SpeedMultiplierAttribute>("SpeedMultiplierAttribute");
  Add<MovementSpeedAttribute>("MovementSpeedAttribute");
  Add<RotationSpeedAttribute>("RotationSpeedAttribute");
  Add<BuildingSpeedMultiplier>("BuildingSpeedMultiplier");
  Add<DeathAttribute>("DeathAttribute");
  Add<MovingEffectAttribute>("MovingEffectAttribute");
  Add<DestinationReachedEffect>("DestinationReachedEffect");

  Add<Unit>("Unit");
  Add<UnitController>("UnitController");
  Add<PlayerController>("PlayerController");
  // IInputProvider has pure virtual methods and cannot be created, so it gets a name only;
  // JoystickInput is the class here that implements it.
  engine::TypeRegistry::RegisterName<IInputProvider>(Name("IInputProvider"));
  Add<FloatingJoystick>("FloatingJoystick");
  Add<JoystickInput>("JoystickInput");
  Add<EnableInputBehaviour>("EnableInputBehaviour");
  Add<DisableInputBehaviour>("DisableInputBehaviour");

  // The interface is entered by name, and the five classes ending in Movement are its
  // implementations.
  engine::TypeRegistry::RegisterName<IMovementBehaviour>(Name("IMovementBehaviour"));
  Add<CharacterControllerMovement>("CharacterControllerMovement");
  Add<CCNavigationMovement>("CCNavigationMovement");
  Add<NavMeshMovement>("NavMeshMovement");
  Add<RigidbodyMovement>("RigidbodyMovement");
  Add<TransformMovement>("TransformMovement");
  Add<CharacterControllerPhysics>("CharacterControllerPhysics");
  Add<NavMeshAgentHandler>("NavMeshAgentHandler");

  engine::TypeRegistry::RegisterName<DestinationAttributeHandler>(Name("DestinationAttributeHandler"));
  Add<CCDestinationAttributeHandler>("CCDestinationAttributeHandler");
  Add<NavigationDestinationAttributeHandler>("NavigationDestinationAttributeHandler");
  Add<ElevatorDestinationAttributeHandler>("ElevatorDestinationAttributeHandler");
  Add<SimpleDestinationAttributeHandler>("SimpleDestinationAttributeHandler");
  Add<DeathAttributeHandler>("DeathAttributeHandler");
}

}  // namespace units
