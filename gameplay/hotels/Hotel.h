#pragma once
// A hotel: a group whose parts are floors. It keeps the built floors that are free,
// gives each arriving visitor the first of them or a place at the end of its queue,
// and serves the queue as floors become free.
//
// Promises:
// - Enabled, it lists and counts its built floors anew and listens to their
//   availability, and to the unbuilt ones' discovery; disabled, it drops all of that
//   (a delayed step for a floor just built included).
// - A floor built while enabled is counted one frame later and listed then when it is
//   free, unless a scan listed it meanwhile; a floor is listed once.
// - Any availability change scans the floors in order: a free, built floor not listed
//   is listed and serves the first waiting visitor (OnVisitorsQueueChanged); a listed
//   one no longer free leaves the list (OnVisitorsQueueChanged). The scan runs again,
//   nested, when a served visitor's reservation lands; then the queue is renumbered
//   from 1.
#include <vector>

#include "engine/async/Routines.h"
#include "engine/core/Event.h"
#include "gameplay/discovering/DiscoverableGroup.h"
#include "gameplay/hotels/HotelAttributes.h"

namespace gameplay {

class VisitorUnit;

class Hotel : public DiscoverableGroup {
 public:
  engine::Event<> OnVisitorsQueueChanged;

  void JoinHotel(VisitorUnit& visitor);
  // Removes the visitor from the hotel's visitors (not from the queue).
  void LeaveHotel(VisitorUnit& visitor);
  // Marks a listed floor reserved; nothing for a floor that is not listed.
  void ReserveFloor(DiscoverableObject& floor);
  void UnreserveFloor(DiscoverableObject& floor);

  int DiscoveredFloorsAmount() const { return _discoveredFloorsAmount; }
  // The visitors whose stay here was paid for (the run's summary reads it).
  int PaidVisitorsAmount() const { return _paidVisitorsAmount; }
  void CountPaidVisitor() { ++_paidVisitorsAmount; }
  const std::vector<engine::Ref<DiscoverableObject>>& Floors() const { return _floors; }
  const std::vector<engine::Ref<DiscoverableObject>>& AvailableFloors() const { return _availableFloors; }
  const std::vector<engine::Ref<VisitorUnit>>& QueuedVisitors() const { return _queuedVisitors; }
  const std::vector<engine::Ref<VisitorUnit>>& Visitors() const { return _visitors; }

  void SetFloors(std::vector<engine::Ref<DiscoverableObject>> floors) { _floors = std::move(floors); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void SerializeMembers(engine::Archive& archive) override;

 private:
  void HandleFloorDiscovered(IDiscoverable& floor);
  engine::Task<void> CountBuiltFloor(engine::Ref<DiscoverableObject> floor);
  void HandleAvailabilityChanged(fundamentals::IAttribute& attribute);
  void ListenToAvailability(DiscoverableObject& floor);
  void DropSubscriptions();
  bool Listed(const DiscoverableObject& floor) const;

  std::vector<engine::Ref<DiscoverableObject>> _floors;
  std::vector<engine::Ref<VisitorUnit>> _visitors;
  std::vector<engine::Ref<VisitorUnit>> _queuedVisitors;
  std::vector<engine::Ref<DiscoverableObject>> _availableFloors;
  int _discoveredFloorsAmount = 0;
  int _paidVisitorsAmount = 0;
  // What the hotel listens to, so that disabling drops exactly that.
  std::vector<engine::Ref<DiscoverableObject>> _awaitedFloors;
  std::vector<std::shared_ptr<AvailabilityAttribute>> _watchedAvailabilities;
  engine::RoutineSet _routines;
};

// The VariablesTag AvailabilityAttribute of a floor, or null.
std::shared_ptr<AvailabilityAttribute> AvailabilityOf(DiscoverableObject& floor);

}  // namespace gameplay
