/*
 * Fills the engine's type registry with the behaviours, handlers and utility components, and the
 * inspector event table with the methods that events can call. Two local helpers turn a short name
 * into the full registered one: one registers a whole class, the other only a name. The names are
 * string literals, so renaming a C++ class leaves its registered name as it was.
 */
#include "fundamentals/behaviours/RegisterBehavioursTypes.h"

#include <string>

#include "engine/di/RegisterClass.h"
#include "engine/events/InspectorEvent.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/behaviours/AttributeHandlers.h"
#include "fundamentals/behaviours/Behaviours.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "fundamentals/utilities/UtilityComponents.h"

namespace fundamentals {
namespace {

// Puts the namespace before the short name and the assembly after it: "BehaviourGroup" becomes
// "Implementations.Fundamentals.BehaviourGroup, Fundamentals".
template <class T>
void Add(const char* name) {
  engine::RegisterClass<T>(std::string("Implementations.Fundamentals.") + name + ", Fundamentals");
}
// Builds the same full name as Add, but registers the name alone.
template <class T>
void AddName(const char* name) {
  engine::TypeRegistry::RegisterName<T>(std::string("Implementations.Fundamentals.") + name + ", Fundamentals");
}

}  // namespace

void RegisterBehavioursTypes() {
  // IBehaviour and IImplementor have pure virtual methods, so no object of exactly these types can
  // exist; a name is enough.
  AddName<IBehaviour>("IBehaviour");
  AddName<IImplementor>("IImplementor");
  AddName<AbstractHandler>("AbstractHandler");
  AddName<AttributeHandler>("AttributeHandler");

  Add<IntAttributeHandler>("IntAttributeHandler");
  Add<StringAttributeHandler>("StringAttributeHandler");
  Add<MaterialAttributeHandler>("MaterialAttributeHandler");
  Add<MeshAttributeHandler>("MeshAttributeHandler");
  Add<SkinnedMeshAttributeHandler>("SkinnedMeshAttributeHandler");

  Add<AddEffectAttribute>("AddEffectAttribute");
  Add<ApplyPositionBehaviour>("ApplyPositionBehaviour");
  Add<BehaviourGroup>("BehaviourGroup");
  Add<ChangeMaterialBehaviour>("ChangeMaterialBehaviour");
  Add<ChangeSpriteBehaviour>("ChangeSpriteBehaviour");
  Add<DisableBehaviour>("DisableBehaviour");
  Add<EnableBehaviour>("EnableBehaviour");
  Add<DisableDelayedBehaviour>("DisableDelayedBehaviour");
  Add<EnableDelayedBehaviour>("EnableDelayedBehaviour");
  Add<SetBoolAnimatorBehaviour>("SetBoolAnimatorBehaviour");
  Add<UnityEventBehaviour>("UnityEventBehaviour");

  Add<AnimationEventsContainer>("AnimationEventsContainer");
  Add<AnimatorEventsListener>("AnimatorEventsListener");
  Add<EnablingDelayed>("EnablingDelayed");
  Add<GameObjectEvents>("GameObjectEvents");
  Add<GameSystemSettings>("GameSystemSettings");
  Add<PooledTrailFixer>("PooledTrailFixer");
  Add<PrefabPoseSetter>("PrefabPoseSetter");
  // The plus sign joins a nested type to its outer one, as in .NET type names.
  AddName<PrefabPoseSetter::CustomBones>("PrefabPoseSetter+CustomBones");
  Add<SkinnedMeshRigFix>("SkinnedMeshRigFix");

  // The string holds the bare method name; the owning class comes from the member pointer in the
  // template argument.
  engine::InspectorEvent::RegisterMethod<&EnablingDelayed::EnableObjects>("EnableObjects");
  engine::InspectorEvent::RegisterMethod<&PrefabPoseSetter::SavePose>("SavePose");
  engine::InspectorEvent::RegisterMethod<&PrefabPoseSetter::SetPose>("SetPose");
  engine::InspectorEvent::RegisterMethod<&SkinnedMeshRigFix::FixBones>("FixBones");
}

}  // namespace fundamentals
