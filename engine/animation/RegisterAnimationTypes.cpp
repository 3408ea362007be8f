/*
 * Ties the clip and controller classes to their type names and records just a name for
 * StateMachineBehaviour; the controller's string is the "$type" in its data files.
 */
#include "engine/animation/RegisterAnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/di/RegisterClass.h"

namespace engine {

void RegisterAnimationTypes() {
  RegisterClass<AnimationClip>("Engine.AnimationClip, Engine");
  RegisterClass<AnimatorController>("Engine.AnimatorController, Engine");
  TypeRegistry::RegisterName<StateMachineBehaviour>("Engine.StateMachineBehaviour, Engine");
}

}  // namespace engine
