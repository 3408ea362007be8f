/*
 * Passes the objects inside a trigger on to a controller. The continuous component stores an
 * object on entry and runs Interplay for it in each Update until an exit, a failed StillInside
 * check or its own deactivation removes the entry. The trigger component stores nothing and calls
 * Interplay or Break directly from the physics events.
 */
#include "economy/interplay/InterplayProviders.h"

#include <algorithm>

#include "engine/serialization/Archive.h"

namespace economy {

using engine::Collider;
using engine::GameObject;
using engine::Ref;

namespace {

// Judges the object and the one collider that brought it in; a requested destruction already
// counts as gone, though the reference still resolves.
bool StillInside(const InterplayContinuousProvider::Entry& entry) {
  const GameObject* object = entry.object.Get();
  const Collider* collider = entry.collider.Get();
  return object && !object->IsDestroyRequested() && object->ActiveInHierarchy() && collider &&
         collider->IsActiveAndEnabled();
}

}  // namespace

bool InterplayContinuousProvider::Contains(const GameObject& object) const {
  return std::any_of(_interplayObjects.begin(), _interplayObjects.end(),
                     [&](const Entry& e) { return e.object.Get() == &object; });
}

void InterplayContinuousProvider::OnTriggerEnter(Collider& other) {
  GameObject& object = other.GetGameObject();
  // A second collider of a stored object adds nothing; otherwise its behaviours would run twice
  // per frame.
  if (Contains(object)) return;
  Entry entry{Ref<GameObject>(&object), Ref<Collider>(&other), {}};
  for (IInterplayObject* found : object.GetComponents<IInterplayObject>())
    entry.interplayObjects.emplace_back(found);
  if (!entry.interplayObjects.empty()) _interplayObjects.push_back(std::move(entry));
}

void InterplayContinuousProvider::OnTriggerExit(Collider& other) {
  const GameObject* object = &other.GetGameObject();
  // Matched by object, so the exit of any of its colliders removes the entry.
  std::erase_if(_interplayObjects, [&](const Entry& e) { return e.object.Get() == object; });
}

void InterplayContinuousProvider::Update() {
  // Done before the controller is looked at, so stale entries go even while none is assigned.
  std::erase_if(_interplayObjects, [](const Entry& e) { return !StillInside(e); });
  if (_interplayObjects.empty()) return;
  InterplayController* controller = _interplayController.Get();
  if (!controller) return;
  // A behaviour may change the entries (or this provider) while it runs.
  const std::vector<Entry> entries = _interplayObjects;
  // An entry removed during the loop still gets its turn from the copy; Get() skips components
  // destroyed meanwhile.
  for (const Entry& entry : entries)
    for (const Ref<IInterplayObject>& interplayObject : entry.interplayObjects)
      if (IInterplayObject* live = interplayObject.Get()) controller->Interplay(*live);
}

void InterplayContinuousProvider::OnDisable() {
  // Disabling only this component leaves the entries in place.
  if (!GetGameObject().ActiveInHierarchy()) _interplayObjects.clear();
}

void InterplayContinuousProvider::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_interplayController", _interplayController);
}

void InterplayTriggerProvider::OnTriggerEnter(Collider& other) {
  InterplayController* controller = _interplayController.Get();
  if (!controller) return;
  if (auto* interplayObject = other.GetGameObject().GetComponent<IInterplayObject>())
    controller->Interplay(*interplayObject);
}

void InterplayTriggerProvider::OnTriggerExit(Collider& other) {
  InterplayController* controller = _interplayController.Get();
  if (!controller) return;
  // Looked up again because nothing is kept from the enter; Break can therefore come without an
  // earlier Interplay, for example when the controller was assigned in between.
  if (auto* interplayObject = other.GetGameObject().GetComponent<IInterplayObject>())
    controller->Break(*interplayObject);
}

void InterplayTriggerProvider::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_interplayController", _interplayController);
}

}  // namespace economy
