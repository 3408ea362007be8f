/*
 * Small components that act on engine callbacks or direct calls: they relay animation notices to
 * events, activate objects after a wait, write frame settings, clear trails, and save, restore or
 * copy rig data. The components keep separate state, though the frame settings and the time scale
 * belong to the whole engine. Delays come in two forms: EnablingDelayed runs its wait as a routine
 * of the component, while PooledTrailFixer starts a free task that holds only a trail reference.
 * Scene references are resolved with Get when needed and tested before use, since the object
 * behind them may be gone.
 */
#include "fundamentals/utilities/UtilityComponents.h"

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Application.h"
#include "engine/serialization/Archive.h"

namespace fundamentals {

// ---------------------------------------------------------------- AnimationEventsContainer

void AnimationEventsContainer::InvokeEvent(int index) {
  // The negative test must come before the cast to std::size_t below, which would turn -1 into a
  // huge index. With three events, 0 to 2 pass while -1 and 3 are logged; an empty list refuses
  // every index.
  if (index < 0 || index >= static_cast<int>(animationEvents.size())) {
    engine::Log::Warning("Animation event {} is out of range on \"{}\"", index, GetGameObject().Name());
    return;
  }
  // A copy: an invoked call may change the list.
  engine::InspectorEvent event = animationEvents[static_cast<std::size_t>(index)];
  event.Invoke();
}

void AnimationEventsContainer::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("animationEvents", animationEvents);
}

// ---------------------------------------------------------------- AnimatorEventsListener

void AnimatorEventsListener::ReceiveEvent(const engine::AnimationEvent& animationEvent) {
  OnEvent.Raise(animationEvent);
  OnEventReceived.Raise(animationEvent.stringParameter);
}

// ---------------------------------------------------------------- EnablingDelayed

void EnablingDelayed::OnEnable() {
  if (_triggerOnEnable) EnableObjects();
}

void EnablingDelayed::EnableObjects() { StartRoutine(EnableAfterDelay()); }

engine::Task<void> EnablingDelayed::EnableAfterDelay() {
  // The delay is read once, as the wait begins, so a later SetTime affects only later starts.
  co_await engine::Seconds(_time);
  // The list is read after the wait, so objects set through SetObjectsToEnable in the meantime are
  // the ones activated. Destroyed or unset entries are skipped.
  for (const auto& object : _objectsToEnable)
    if (engine::GameObject* o = object.Get()) o->SetActive(true);
}

void EnablingDelayed::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_objectsToEnable", _objectsToEnable);
  archive.Field("_time", _time);
  archive.Field("_triggerOnEnable", _triggerOnEnable);
}

// ---------------------------------------------------------------- GameObjectEvents

void GameObjectEvents::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("OnAwoken", OnAwoken);
  archive.Field("OnStarted", OnStarted);
  archive.Field("OnEnabled", OnEnabled);
  archive.Field("OnDisabled", OnDisabled);
}

// ---------------------------------------------------------------- GameSystemSettings

void GameSystemSettings::Awake() {
  engine::ApplicationSettings& settings = engine::Application::Settings();
  settings.targetFrameRate = _targetFPS;
  settings.vSyncCount = 0;
  settings.sleepTimeout = engine::SleepTimeout::NeverSleep;
}

// Changes the engine setting only. _targetFPS keeps its configured value, which Awake applies.
void GameSystemSettings::SetTargetFPS(int fps) {
  engine::ApplicationSettings& settings = engine::Application::Settings();
  settings.targetFrameRate = fps;
  settings.vSyncCount = 0;
}

// The scale also stretches the waits of EnablingDelayed: at 0.5, a _time of 1 lasts two real
// seconds.
void GameSystemSettings::SetTimeScale(float val) { engine::Time::SetTimeScale(val); }

void GameSystemSettings::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_targetFPS", _targetFPS);
}

// ---------------------------------------------------------------- PooledTrailFixer

namespace {
// Not a routine of the component: it runs on even if the object is disabled meanwhile.
engine::Task<void> ClearNextFrame(engine::Ref<engine::TrailRenderer> trail) {
  co_await engine::NextFrame();
  // Resolved after the wait, because the trail may have been destroyed during that frame.
  if (engine::TrailRenderer* t = trail.Get()) t->Clear();
}
}  // namespace

// The task gets its own copy of the reference and never touches the component, so it can outlive
// it.
void PooledTrailFixer::OnEnable() { ClearNextFrame(_trail).Forget(); }

void PooledTrailFixer::OnDisable() {
  if (engine::TrailRenderer* t = _trail.Get()) t->Clear();
}

void PooledTrailFixer::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_trail", _trail);
}

// ---------------------------------------------------------------- PrefabPoseSetter

void PrefabPoseSetter::CustomBones::Serialize(engine::Archive& archive) {
  archive.Field("Target", Target);
  archive.Field("Position", Position);
  archive.Field("Rotation", Rotation);
}

void PrefabPoseSetter::SavePose() {
  engine::Transform* parent = ParentTransform.Get();
  // Leaves before the lists are emptied, so a missing parent keeps the pose saved earlier.
  if (!parent) return;
  _savedBones = {};
  _targetBones = {};
  for (engine::Transform* t : parent->GetGameObject().GetComponentsInChildren<engine::Transform>()) {
    _targetBones.emplace_back(t);
    _savedBones.emplace_back(engine::Ref<engine::Transform>(t), t->Position(), t->Rotation());
  }
}

void PrefabPoseSetter::SetPose() {
  // Parents must be restored before their children, because moving a parent carries its children
  // along. Take a parent now at x = 0, saved at 2, and its child saved at 5: child first would put
  // the child at 5 and then drag it to 7, while parent first leaves it at 5.
  for (const CustomBones& bone : _savedBones) {
    engine::Transform* t = bone.Target.Get();
    if (!t) continue;
    t->SetPosition(bone.Position);
    t->SetRotation(bone.Rotation);
  }
}

void PrefabPoseSetter::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("ParentTransform", ParentTransform);
  archive.Field("_targetBones", _targetBones);
  archive.Field("_savedBones", _savedBones);
}

// ---------------------------------------------------------------- SkinnedMeshRigFix

namespace {
// Gives one name per line. Empty bone slots are left out, so a line's position need not equal the
// bone's index.
std::string BoneNames(const engine::SkinnedMeshRenderer& renderer) {
  std::string names;
  for (const auto& bone : renderer.Bones())
    if (engine::Transform* t = bone.Get()) {
      names += t->GetGameObject().Name();
      names += "\n";
    }
  return names;
}
}  // namespace

void SkinnedMeshRigFix::FixBones() {
  auto* own = GetGameObject().GetComponent<engine::SkinnedMeshRenderer>();
  engine::SkinnedMeshRenderer* target = targetSkin.Get();
  if (!own || !target) return;
  // Both name lists are built before SetBones, so the first log entry shows the bones being
  // replaced, not the new ones.
  std::string ownNames = BoneNames(*own);
  std::string targetNames = BoneNames(*target);
  // The list is taken over in the target's order; nothing is matched by name.
  own->SetBones(target->Bones());
  engine::Log::Info(ownNames);
  engine::Log::Info(targetNames);
}

void SkinnedMeshRigFix::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("targetSkin", targetSkin);
}

}  // namespace fundamentals
