#pragma once

namespace engine {

// Registers "Engine.Collider, Engine" (by name), "Engine.BoxCollider, Engine",
// "Engine.SphereCollider, Engine", "Engine.CapsuleCollider, Engine" and
// "Engine.Rigidbody, Engine". Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace engine
