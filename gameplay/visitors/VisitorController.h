#pragma once
// Turns a visitor's hotel, floor and queue number into walking targets. P and F are
// the position and forward of the hotel's entrance (its PointsTag EnterPointAttribute).
//
// Promises (while enabled):
// - A hotel set: the destination is P - F. A queue number n set while the visitor has
//   a hotel and no floor: P - F x 2n.
// - A floor set: with nobody queued at the hotel the visitor first reaches where it
//   is going (a DestinationReachedEffect), else it goes on at once; then it walks in
//   (P + F x 2) and takes a copy of the floor's reward. A later floor change drops a
//   walk-in still waiting.
// - Every frame while queued and standing: it turns toward P (factor 5 x frame time).
// - A CompletedEffectAttribute: it walks to its leave point (PointsTag
//   SpawnPointAttribute); reaching a destination then releases it.
// - Release clears hotel, floor and queue number, takes the CompletedEffectAttribute
//   and the DestinationReachedEffect (so a reused visitor waits for its turn again)
//   and hands the visitor back to its pool.
#include <memory>

#include "engine/async/Routines.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "gameplay/hotels/HotelAttributes.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

class VisitorUnit;

class VisitorController : public fundamentals::GameObjectInstance {
 public:
  void Release() override;

  void Serialize(engine::Archive& archive) override;

  engine::Ref<VisitorUnit> _visitor;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void HandleHotelChanged(const engine::Ref<Hotel>& hotel);
  void HandleFloorChanged(const engine::Ref<DiscoverableObject>& floor);
  void HandleQueueNumberChanged(int number);
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  engine::Task<void> WalkIn(engine::Ref<DiscoverableObject> floor);
  // The entrance's transform of the visitor's hotel, or null.
  engine::Transform* Entrance() const;
  void SetDestination(const engine::Vector3& point);

  std::shared_ptr<units::DestinationPointAttribute> _destinationPointAttribute;
  std::shared_ptr<HotelAttribute> _hotelAttribute;
  std::shared_ptr<FloorAttribute> _floorAttribute;
  std::shared_ptr<QueueNumberAttribute> _queueNumberAttribute;
  engine::Ref<VisitorUnit> _subscribed;
  engine::RoutineSet _walkIn;
};

}  // namespace gameplay
