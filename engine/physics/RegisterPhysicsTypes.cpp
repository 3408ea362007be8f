/*
 * Ties the physics components to their "Engine.X, Engine" type names; Collider itself goes through
 * TypeRegistry::RegisterName alone, while the box, sphere and capsule colliders, Rigidbody and
 * CharacterController go through RegisterClass.
 */
#include "engine/physics/RegisterPhysicsTypes.h"

#include "engine/di/RegisterClass.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialization/TypeRegistry.h"

namespace engine {

void RegisterPhysicsTypes() {
  TypeRegistry::RegisterName<Collider>("Engine.Collider, Engine");
  RegisterClass<BoxCollider>("Engine.BoxCollider, Engine");
  RegisterClass<SphereCollider>("Engine.SphereCollider, Engine");
  RegisterClass<CapsuleCollider>("Engine.CapsuleCollider, Engine");
  RegisterClass<Rigidbody>("Engine.Rigidbody, Engine");
  RegisterClass<CharacterController>("Engine.CharacterController, Engine");
}

}  // namespace engine
