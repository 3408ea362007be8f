/*
 * Keeps destinations listed by key, chooses a target among them, and tracks the pointers placed by
 * SetPointerTarget so that they can be reset singly or together. Both collections hold Refs, so a
 * dead object is skipped on reading rather than removed at once. Construct has to run before a
 * pointer is requested, since the request takes its contract from the configuration and its
 * instance from the assets manager.
 */
#include "units/destinations/DestinationsManager.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "fundamentals/services/Events.h"

namespace units {

using engine::Ref;
using engine::Transform;

namespace detail {
// An object with a destroy request still resolves through its Ref until it is destroyed.
// SetPointerTarget checks here after its wait, so that no pointer is placed on a target about to
// vanish.
bool IsGone(const Ref<Transform>& target) {
  const Transform* live = target.Get();
  return !live || live->GetGameObject().IsDestroyRequested();
}
}  // namespace detail

void DestinationsManager::Construct(
    engine::di::Named<"destinationsConfig", engine::Ref<DestinationsConfig>> destinationsConfig,
    std::shared_ptr<frame::AssetsManager> assetsManager, std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  _destinationsConfig = destinationsConfig.Value();
  _assetsManager = std::move(assetsManager);
  if (eventsManager)
    eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &DestinationsManager::HandleLevelUnloading>(this);
}

void DestinationsManager::RegisterDestination(IDestination* destination) {
  if (!destination || destination->DestinationKey().empty()) return;
  _destinations[destination->DestinationKey()].emplace_back(destination);
}

void DestinationsManager::UnregisterDestination(IDestination* destination) {
  if (!destination) return;
  // The list is found by the key the destination reports now, so the key must stay unchanged
  // between registering and unregistering.
  auto list = _destinations.find(destination->DestinationKey());
  if (list == _destinations.end()) return;
  auto& entries = list->second;
  auto found = std::find_if(entries.begin(), entries.end(), [&](const Ref<IDestination>& d) { return d.Get() == destination; });
  if (found != entries.end()) entries.erase(found);
  if (entries.empty()) _destinations.erase(list);
}

std::vector<IDestination*> DestinationsManager::Destinations(const std::string& key) const {
  std::vector<IDestination*> out;
  auto list = _destinations.find(key);
  if (list == _destinations.end()) return out;
  for (const Ref<IDestination>& d : list->second)
    if (IDestination* live = d.Get()) out.push_back(live);
  return out;
}

Transform* DestinationsManager::FirstTarget(const std::string& key) const {
  // Destinations without a target are passed over: if the first has none and the second has one,
  // the second's is returned.
  for (IDestination* destination : Destinations(key))
    if (Transform* target = destination->GetDestinationTarget()) return target;
  return nullptr;
}

Ref<Transform> DestinationsManager::GetClosestDestination(const std::string& key, Ref<Transform> relativeTransform) const {
  const Transform* relative = relativeTransform.Get();
  if (!relative) return {};
  const engine::Vector3 from = relative->Position();
  Transform* best = nullptr;
  float bestDistance = 0;
  for (IDestination* destination : Destinations(key)) {
    Transform* target = destination->GetDestinationTarget();
    if (!target) continue;
    float distance = engine::math::SqrMagnitude(target->Position() - from);
    // Squared distances sort like real ones without a square root. With 9, 4 and 4 the first is
    // taken because `best` is null, the second replaces it, and the third does not.
    if (!best || distance < bestDistance) {
      best = target;
      bestDistance = distance;
    }
  }
  return Ref<Transform>(best);
}

void DestinationsManager::ResetPointerTarget(DestinationPointer* pointer) {
  if (!pointer) return;
  auto found = std::find_if(_pointers.begin(), _pointers.end(), [&](const Ref<DestinationPointer>& p) { return p.Get() == pointer; });
  if (found == _pointers.end()) return;
  // Out of the list first, so a reset handler cannot reset it a second time.
  _pointers.erase(found);
  pointer->ResetDestination();
}

void DestinationsManager::HandleLevelUnloading() {
  // The list is emptied before the resets, so a reset handler calling ResetPointerTarget for one
  // of these pointers finds nothing and cannot reset it twice. A pointer set by a handler goes
  // into the fresh list and stays.
  const std::vector<Ref<DestinationPointer>> pointers = std::move(_pointers);
  _pointers.clear();
  for (const Ref<DestinationPointer>& pointer : pointers)
    if (DestinationPointer* live = pointer.Get()) live->ResetDestination();
}

}  // namespace units
