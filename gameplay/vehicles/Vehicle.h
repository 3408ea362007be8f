#pragma once
// A pooled vehicle that brings visitors to a hotel along the level's road.
//
// Promises:
// - Initiailize(hotel) starts a trip (a routine of the vehicle, so it ends with it):
//   the stop becomes the hotel's distance, then each seat, in order, gets a visitor
//   spawned under it from a template other than the one used last (the only template
//   again when there is just one; nobody without templates), each awaited before the
//   next; then the trip counts as initialized. The flag is cleared at each trip's
//   start and by Release, so a reused vehicle never stops before its seats are full.
// - Arrivals wait until the trip is initialized. At the end of the road (progress 1)
//   the vehicle releases itself; at the stop it detaches its visitors (world
//   placement kept), takes their riding marker, waits one second (scaled time) and
//   drives on to the end of the road.
// - Release zeroes the destination, travelled distance and progress, then announces
//   the release.
#include <memory>
#include <vector>

#include "engine/async/Routines.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/discovering/DiscoveringAttributes.h"
#include "gameplay/vehicles/VehicleAttributes.h"

namespace gameplay {

class Hotel;
class LevelController;
class VisitorUnit;

using VisitorTemplate = fundamentals::AddressableInstantiateContract<VisitorUnit>;

class Vehicle : public fundamentals::AttributableGameObjectInstance {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<frame::AssetsManager> assetsManager);

  void Initiailize(Hotel& hotel);
  engine::Task<engine::Ref<VisitorUnit>> SpawnVisitor(std::shared_ptr<VisitorTemplate> visitorTemplate,
                                                      engine::Ref<engine::Transform> seat);
  void Release() override;

  const engine::Ref<Hotel>& TargetHotel() const { return _targetHotel; }
  const std::vector<engine::Ref<VisitorUnit>>& Visitors() const { return _visitors; }
  bool TripInitialized() const { return _intitialized; }
  const std::shared_ptr<VisitorTemplate>& LastContract() const { return _lastContract; }

  std::vector<std::shared_ptr<VisitorTemplate>> _visitorsContract;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void SerializeMembers(engine::Archive& archive) override;

 private:
  void TakeAttributes();
  engine::Task<void> Trip(engine::Ref<Hotel> hotel);
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  engine::Task<void> Arrive();

  std::shared_ptr<fundamentals::DataManager> _dataManager;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  engine::Ref<LevelController> _levelController;
  std::shared_ptr<TraveledDistanceAttribute> _traveledDistanceAttribute;
  std::shared_ptr<DestinationDistanceAttribute> _destinationDistanceAttribute;
  std::shared_ptr<ProgressAttribute> _progressAttribute;
  std::shared_ptr<CinemachinePathAttribute> _pathAttribute;
  engine::Ref<Hotel> _targetHotel;
  std::vector<engine::Ref<VisitorUnit>> _visitors;
  std::shared_ptr<VisitorTemplate> _lastContract;
  bool _intitialized = false;
  engine::RoutineSet _trips;
  engine::RoutineSet _arrivals;
};

}  // namespace gameplay
