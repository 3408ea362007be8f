#pragma once

namespace engine {

// Registers "Engine.NavMeshSurface, Engine", "Engine.NavMeshObstacle, Engine" and
// "Engine.NavMeshAgent, Engine". Safe to call more than once.
void RegisterNavigationTypes();

}  // namespace engine
