/*
 * Binds each navigation component type to a fixed string through RegisterClass; changing a string
 * changes the name that type is registered under.
 */
#include "engine/navigation/RegisterNavigationTypes.h"

#include "engine/di/RegisterClass.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"

namespace engine {

void RegisterNavigationTypes() {
  RegisterClass<NavMeshSurface>("Engine.NavMeshSurface, Engine");
  RegisterClass<NavMeshObstacle>("Engine.NavMeshObstacle, Engine");
  RegisterClass<NavMeshAgent>("Engine.NavMeshAgent, Engine");
}

}  // namespace engine
