/*
 * Carries out small scene actions that an implementor can start with Perform and take back with
 * Interrupt: adding an effect, moving an object, swapping a material or sprite, switching objects
 * on or off, setting an animator flag, or invoking an event. The implementor argument is used only
 * by BehaviourGroup, which passes it on to its members. Targets are resolved at the moment of use,
 * and a missing one makes the action do nothing. Serialize stores the settings, not what a
 * behaviour remembers while running.
 */
#include "fundamentals/behaviours/Behaviours.h"

#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"

namespace fundamentals {
namespace {

// Empty references are passed over, so one missing object does not stop the rest of the list.
void SetActive(const GameObjectList& objects, bool active) {
  for (const auto& object : objects)
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

// Owns copies of what it needs: it outlives the behaviour and its scene.
engine::Task<void> SetActiveAfter(GameObjectList objects, float delay, bool active) {
  // The references are resolved after the wait, so an object destroyed in the meantime is skipped.
  co_await engine::Seconds(delay);
  SetActive(objects, active);
}

}  // namespace

// ---------------------------------------------------------------- AddEffectAttribute

void AddEffectAttribute::Perform(IImplementor&) {
  IAttributable* attributable = _attributable.Get();
  if (!attributable || !_attribute) return;
  // Keeps a repeated Perform from adding the effect twice: the second call finds it under the tag
  // and leaves.
  if (attributable->ContainAttribute<EffectsTag, IAttribute>(_effectsTag, _attribute)) return;
  attributable->AddAttribute<EffectsTag, IAttribute>(_effectsTag, _attribute);
}

void AddEffectAttribute::Interrupt(IImplementor&) {
  IAttributable* attributable = _attributable.Get();
  if (!attributable || !_attribute) return;
  // Uses the same tag and attribute as Perform, so the two calls form a pair.
  attributable->RemoveAttribute<EffectsTag, IAttribute>(_effectsTag, _attribute);
}

void AddEffectAttribute::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_attributable", _attributable);
  archive.Field("_attribute", _attribute);
}

// ---------------------------------------------------------------- ApplyPositionBehaviour

void ApplyPositionBehaviour::Perform(IImplementor&) {
  if (engine::Transform* t = _transform.Get()) t->SetPosition(_position);
}

void ApplyPositionBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_transform", _transform);
  archive.Field("_position", _position);
}

// ---------------------------------------------------------------- BehaviourGroup

void BehaviourGroup::Construct(engine::di::IObjectResolver& resolver) {
  // The group hands the resolver on to its members, so they get their dependencies along with it.
  // Null entries are allowed in the list, and each loop of this class skips them.
  for (const auto& behaviour : _behaviours)
    if (behaviour) resolver.Inject(static_cast<engine::Trackable&>(*behaviour));
}

void BehaviourGroup::Perform(IImplementor& implementor) {
  for (const auto& behaviour : _behaviours)
    if (behaviour) behaviour->Perform(implementor);
}

void BehaviourGroup::Interrupt(IImplementor& implementor) {
  // Runs in list order, not in reverse: members A and B are performed as A, B and interrupted as
  // A, B. When both touch the same object, B has the last word both times.
  for (const auto& behaviour : _behaviours)
    if (behaviour) behaviour->Interrupt(implementor);
}

void BehaviourGroup::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_behaviours", _behaviours);
}

// ---------------------------------------------------------------- ChangeMaterialBehaviour

void ChangeMaterialBehaviour::Perform(IImplementor&) {
  engine::Renderer* renderer = _renderer.Get();
  if (!renderer) return;
  // Only the first Perform that finds a renderer with a material fills the cache. Reading it each
  // time would, on a second Perform, store _material itself as the original, and Interrupt could
  // no longer bring the first one back.
  if (!_cachedMaterial) _cachedMaterial = renderer->SharedMaterial();
  renderer->SetSharedMaterial(_material);
}

void ChangeMaterialBehaviour::Interrupt(IImplementor&) {
  engine::Renderer* renderer = _renderer.Get();
  // An Interrupt with no Perform before it finds the cache empty and leaves the renderer alone.
  if (renderer && _cachedMaterial) renderer->SetSharedMaterial(_cachedMaterial);
}

void ChangeMaterialBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_renderer", _renderer);
  archive.Field("_material", _material);
}

// ---------------------------------------------------------------- ChangeSpriteBehaviour

void ChangeSpriteBehaviour::Perform(IImplementor&) {
  engine::ui::Image* image = _image.Get();
  if (!image) return;
  _defaultSprite = image->GetSprite();
  image->SetSprite(_sprite);
}

void ChangeSpriteBehaviour::Interrupt(IImplementor&) {
  if (engine::ui::Image* image = _image.Get()) image->SetSprite(_defaultSprite);
}

void ChangeSpriteBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_image", _image);
  archive.Field("_sprite", _sprite);
}

// ---------------------------------------------------------------- enabling and disabling

void DisableBehaviour::Perform(IImplementor&) { SetActive(_objectsToDisable, false); }
// Switches on the whole list without looking at earlier states, so an object that was already
// inactive before Perform ends up active.
void DisableBehaviour::Interrupt(IImplementor&) { SetActive(_objectsToDisable, true); }
void DisableBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_objectsToDisable", _objectsToDisable);
}

void EnableBehaviour::Perform(IImplementor&) { SetActive(_objectsToEnable, true); }
void EnableBehaviour::Interrupt(IImplementor&) { SetActive(_objectsToEnable, false); }
void EnableBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_objectsToEnable", _objectsToEnable);
}

// Perform returns at once; Forget lets the task run on without anyone awaiting it. The list is
// passed by value, so later changes to the field do not reach a running task.
void DisableDelayedBehaviour::Perform(IImplementor&) { SetActiveAfter(_objectsToDisable, _delay, false).Forget(); }
// Takes effect immediately; the delay applies to Perform only.
void DisableDelayedBehaviour::Interrupt(IImplementor&) { SetActive(_objectsToDisable, true); }
void DisableDelayedBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_objectsToDisable", _objectsToDisable);
  archive.Field("_delay", _delay);
}

void EnableDelayedBehaviour::Perform(IImplementor&) {
  // The shared coroutine takes seconds as a float, so the delay is converted here: 2 becomes 2.0f.
  SetActiveAfter(_objectsToEnable, static_cast<float>(_delay), true).Forget();
}
void EnableDelayedBehaviour::Interrupt(IImplementor&) { SetActive(_objectsToEnable, false); }
void EnableDelayedBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_objectsToEnable", _objectsToEnable);
  archive.Field("_delay", _delay);
}

// ---------------------------------------------------------------- SetBoolAnimatorBehaviour

void SetBoolAnimatorBehaviour::Perform(IImplementor&) {
  if (engine::Animator* animator = _animator.Get()) animator->SetBool(_propertyName, _value);
}

void SetBoolAnimatorBehaviour::Interrupt(IImplementor&) {
  // Writes the opposite of the configured value rather than the one the animator had before. With
  // _value true, Perform sets true and Interrupt sets false.
  if (engine::Animator* animator = _animator.Get()) animator->SetBool(_propertyName, !_value);
}

void SetBoolAnimatorBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_animator", _animator);
  archive.Field("_propertyName", _propertyName);
  archive.Field("_value", _value);
}

// ---------------------------------------------------------------- UnityEventBehaviour

void UnityEventBehaviour::Perform(IImplementor&) { OnPerformedEvent.Invoke(); }
// The two events are separate, so undoing what the first one started is up to the listeners of
// this one.
void UnityEventBehaviour::Interrupt(IImplementor&) { OnInterruptedEvent.Invoke(); }

void UnityEventBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("OnPerformedEvent", OnPerformedEvent);
  archive.Field("OnInterruptedEvent", OnInterruptedEvent);
}

}  // namespace fundamentals
