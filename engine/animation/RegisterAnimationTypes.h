#pragma once
// Registers "Engine.AnimationClip, Engine", "Engine.AnimatorController, Engine" and the
// name "Engine.StateMachineBehaviour, Engine" (the animator itself is a render type).
namespace engine {
void RegisterAnimationTypes();
}
