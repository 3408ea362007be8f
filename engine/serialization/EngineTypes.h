#pragma once
// Registration of the engine's own serializable classes.
#include <string>

namespace engine {

// Registers "Engine.Object, Engine", "Engine.Component, Engine", "Engine.Transform, Engine",
// "Engine.GameObject, Engine", "Engine.Asset, Engine" and "Engine.ScriptableObject, Engine"
// (all by name only: data never creates them directly). Safe to call more than once.
void RegisterEngineTypes();

}  // namespace engine
