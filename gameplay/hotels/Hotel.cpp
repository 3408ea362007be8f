/*
 * Matches visitors to floors. OnEnable splits the floors into built ones, whose availability is
 * watched, and unbuilt ones, whose discovery is awaited; a discovery moves a floor to the first
 * group through CountBuiltFloor. JoinHotel gives out the front of _availableFloors or queues the
 * visitor, and the queue then advances only in HandleAvailabilityChanged. An assignment is written
 * to the visitor alone, so a floor leaves the list when a scan finds it no longer free, not when
 * it is given out.
 */
#include "gameplay/hotels/Hotel.h"

#include <algorithm>

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/visitors/VisitorUnit.h"

namespace gameplay {

using engine::Ref;
using fundamentals::EffectsTag;
using fundamentals::VariablesTag;

namespace {

// The visitor's attribute of class A under VariablesTag, added when it has none.
template <class A>
std::shared_ptr<A> VisitorAttribute(VisitorUnit& visitor) {
  return fundamentals::OwnAttribute<VariablesTag, A>(visitor);
}

void AssignFloor(VisitorUnit& visitor, const Ref<DiscoverableObject>& floor) {
  VisitorAttribute<FloorAttribute>(visitor)->SetValue(floor);
}

}  // namespace

std::shared_ptr<AvailabilityAttribute> AvailabilityOf(DiscoverableObject& floor) {
  return floor.GetAttribute<VariablesTag, AvailabilityAttribute>();
}

bool Hotel::Listed(const DiscoverableObject& floor) const {
  return std::any_of(_availableFloors.begin(), _availableFloors.end(),
                     [&](const Ref<DiscoverableObject>& f) { return f.Get() == &floor; });
}

void Hotel::OnEnable() {
  DiscoverableGroup::OnEnable();
  // Dropping first keeps a repeated enable from subscribing twice, and stops a pending
  // CountBuiltFloor, which would count a floor that the loop below counts as well.
  DropSubscriptions();
  _availableFloors.clear();
  _discoveredFloorsAmount = 0;
  const auto floors = _floors;
  for (const auto& ref : floors) {
    DiscoverableObject* floor = ref.Get();
    if (!floor) continue;
    if (floor->IsDiscovered()) {
      // With three floors, two built and one of those free, the list gets one entry, the count
      // reaches 2 and one floor is awaited. A built floor without the attribute is counted but
      // never listed.
      auto availability = AvailabilityOf(*floor);
      if (availability && availability->Value() && !Listed(*floor)) _availableFloors.push_back(ref);
      ListenToAvailability(*floor);
      ++_discoveredFloorsAmount;
    } else {
      floor->OnDiscovered().Subscribe<&Hotel::HandleFloorDiscovered>(this);
      _awaitedFloors.push_back(ref);
    }
  }
}

void Hotel::OnDisable() { DropSubscriptions(); }

void Hotel::DropSubscriptions() {
  _routines.StopAll();
  for (const auto& ref : _awaitedFloors)
    if (DiscoverableObject* floor = ref.Get()) floor->OnDiscovered().Unsubscribe<&Hotel::HandleFloorDiscovered>(this);
  _awaitedFloors.clear();
  // The shared pointers keep these attributes alive, so unsubscribing does not depend on the floor
  // still existing.
  for (const auto& availability : _watchedAvailabilities)
    availability->OnChanged.Unsubscribe<&Hotel::HandleAvailabilityChanged>(this);
  _watchedAvailabilities.clear();
}

void Hotel::ListenToAvailability(DiscoverableObject& floor) {
  auto availability = AvailabilityOf(floor);
  if (!availability) return;
  if (std::find(_watchedAvailabilities.begin(), _watchedAvailabilities.end(), availability) !=
      _watchedAvailabilities.end())
    return;
  availability->OnChanged.Subscribe<&Hotel::HandleAvailabilityChanged>(this);
  _watchedAvailabilities.push_back(std::move(availability));
}

void Hotel::HandleFloorDiscovered(IDiscoverable& discoverable) {
  auto* floor = dynamic_cast<DiscoverableObject*>(&discoverable);
  if (!floor) return;
  floor->OnDiscovered().Unsubscribe<&Hotel::HandleFloorDiscovered>(this);
  std::erase_if(_awaitedFloors, [&](const Ref<DiscoverableObject>& f) { return f.Get() == floor || !f; });
  _routines.Start(CountBuiltFloor(Ref<DiscoverableObject>(floor)));
}

// Takes the reference by value, since the routine outlasts the call that starts it, and resolves
// it after the wait: a floor destroyed in that frame is neither listed nor counted.
engine::Task<void> Hotel::CountBuiltFloor(Ref<DiscoverableObject> floorRef) {
  co_await engine::NextFrame();
  DiscoverableObject* floor = floorRef.Get();
  if (!floor) co_return;
  auto availability = AvailabilityOf(*floor);
  // A scan may have listed the floor during the frame.
  if (availability && availability->Value() && !Listed(*floor)) _availableFloors.push_back(floorRef);
  ListenToAvailability(*floor);
  ++_discoveredFloorsAmount;
}

void Hotel::HandleAvailabilityChanged(fundamentals::IAttribute&) {
  // Code reacting to the events below may replace _floors, so the loop walks a copy. Each floor's
  // state is read on its own turn, which picks up what a nested scan changed.
  const auto floors = _floors;
  for (const auto& ref : floors) {
    DiscoverableObject* floor = ref.Get();
    if (!floor) continue;
    const bool listed = Listed(*floor);
    auto availability = AvailabilityOf(*floor);
    const bool free = availability && availability->Value() && floor->IsDiscovered();
    if (free && !listed) {
      _availableFloors.push_back(ref);
      if (!_queuedVisitors.empty()) {
        // Copied and removed before the assignment, so a nested scan meets the next visitor
        // instead of serving this one twice. The floor given is the front of the list, which may
        // differ from the one just added.
        Ref<VisitorUnit> served = _queuedVisitors.front();
        _queuedVisitors.erase(_queuedVisitors.begin());
        // The reservation lands on the floor from here, scanning again, nested.
        if (VisitorUnit* visitor = served.Get(); visitor && !_availableFloors.empty())
          AssignFloor(*visitor, _availableFloors.front());
        OnVisitorsQueueChanged.Raise();
      }
    } else if (!free && listed) {
      std::erase_if(_availableFloors, [&](const Ref<DiscoverableObject>& f) { return f.Get() == floor; });
      OnVisitorsQueueChanged.Raise();
    }
  }
  // Places follow the index: with three waiting and the first served, the others become 1 and 2.
  // The size is read on each pass because SetValue can run code that alters the queue.
  for (std::size_t i = 0; i < _queuedVisitors.size(); ++i)
    if (VisitorUnit* visitor = _queuedVisitors[i].Get())
      VisitorAttribute<QueueNumberAttribute>(*visitor)->SetValue(static_cast<int>(i) + 1);
}

void Hotel::JoinHotel(VisitorUnit& visitor) {
  _visitors.emplace_back(&visitor);
  if (!_availableFloors.empty()) {
    AssignFloor(visitor, _availableFloors.front());
    return;
  }
  const int place = static_cast<int>(_queuedVisitors.size()) + 1;
  _queuedVisitors.emplace_back(&visitor);
  VisitorAttribute<QueueNumberAttribute>(visitor)->SetValue(place);
}

void Hotel::LeaveHotel(VisitorUnit& visitor) {
  auto found = std::find_if(_visitors.begin(), _visitors.end(),
                            [&](const Ref<VisitorUnit>& v) { return v.Get() == &visitor; });
  if (found != _visitors.end()) _visitors.erase(found);
}

void Hotel::ReserveFloor(DiscoverableObject& floor) {
  if (Listed(floor)) floor.AddAttribute<EffectsTag, ReservedEffectAttribute>();
}

// Needs no listing check, unlike ReserveFloor, because a floor can leave the list while it carries
// the mark.
void Hotel::UnreserveFloor(DiscoverableObject& floor) { floor.RemoveAttribute<EffectsTag, ReservedEffectAttribute>(); }

// Of the hotel's own state only the floors are archived; OnEnable rebuilds the free list and the
// built count from them.
void Hotel::SerializeMembers(engine::Archive& archive) {
  DiscoverableGroup::SerializeMembers(archive);
  archive.Field("_floors", _floors);
}

}  // namespace gameplay
