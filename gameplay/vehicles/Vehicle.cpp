/*
 * Runs a vehicle's round from boarding to its return to the pool. Trip sets the stop distance and
 * fills the seats, while PathMovementHandler drives an attributable by these same attributes and
 * adds a DestinationReachedEffect on arrival. HandleAttributeAdded turns that effect into Arrive,
 * which normally happens twice per round: at the hotel, where visitors get off, and at the road's
 * end, where the vehicle is released. _intitialized links the two coroutines, holding arrivals
 * back until boarding is over.
 */
#include "gameplay/vehicles/Vehicle.h"

#include <algorithm>

#include "engine/async/Wait.h"
#include "engine/core/Random.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/levels/LevelController.h"
#include "gameplay/visitors/VisitorUnit.h"

namespace gameplay {

using engine::Ref;
using fundamentals::EffectsTag;
using fundamentals::ParametersTag;
using fundamentals::PointsTag;
using fundamentals::VariablesTag;

// Called from Awake, Construct and Release, whichever comes first. The null tests keep attributes
// already taken, so repeated calls change nothing.
void Vehicle::TakeAttributes() {
  if (!_traveledDistanceAttribute) _traveledDistanceAttribute = fundamentals::OwnAttribute<VariablesTag, TraveledDistanceAttribute>(*this);
  if (!_destinationDistanceAttribute)
    _destinationDistanceAttribute = fundamentals::OwnAttribute<VariablesTag, DestinationDistanceAttribute>(*this);
  if (!_progressAttribute) _progressAttribute = fundamentals::OwnAttribute<VariablesTag, ProgressAttribute>(*this);
  if (!_pathAttribute) _pathAttribute = fundamentals::OwnAttribute<ParametersTag, CinemachinePathAttribute>(*this);
}

void Vehicle::Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                        std::shared_ptr<frame::AssetsManager> assetsManager) {
  _dataManager = std::move(dataManager);
  _assetsManager = std::move(assetsManager);
  TakeAttributes();
  if (_dataManager) _levelController = _dataManager->GetDataRef<LevelController>(LevelController::DataId);
  // Templates are queued once per Construct, not per visitor spawned.
  if (_assetsManager)
    for (const auto& visitorTemplate : _visitorsContract)
      if (visitorTemplate) _assetsManager->EnqueueContract(frame::ContractRef(visitorTemplate));
  // Relies on TakeAttributes above, as _pathAttribute is used without a test.
  if (LevelController* controller = _levelController.Get()) _pathAttribute->SetValue(controller->VehiclePath());
}

void Vehicle::Awake() { TakeAttributes(); }

void Vehicle::OnEnable() { OnAttributeAdded.Subscribe<&Vehicle::HandleAttributeAdded>(this); }

// Stops the routines as well, so a seat still loading or a pending departure does not carry on
// after the vehicle is disabled.
void Vehicle::OnDisable() {
  OnAttributeAdded.Unsubscribe<&Vehicle::HandleAttributeAdded>(this);
  _arrivals.StopAll();
  _trips.StopAll();
}

void Vehicle::Initiailize(Hotel& hotel) { _trips.Start(Trip(Ref<Hotel>(&hotel))); }

engine::Task<void> Vehicle::Trip(Ref<Hotel> hotelRef) {
  // Cleared before the hotel is tested, so a trip without a hotel leaves arrivals waiting.
  _intitialized = false;
  // This raw pointer is used only before the first await; SpawnVisitor goes through _targetHotel
  // instead.
  Hotel* hotel = hotelRef.Get();
  if (!hotel) co_return;
  _targetHotel = hotelRef;
  // A hotel without a distance attribute gives 0, which is a stop at the start of the road.
  auto stop = hotel->GetAttribute<ParametersTag, DestinationDistanceAttribute>();
  _destinationDistanceAttribute->SetValue(stop ? stop->Value() : 0.0f);
  _visitors.clear();
  const std::vector<std::shared_ptr<SpawnPointAttribute>> seats = GetAttributes<PointsTag, SpawnPointAttribute>();
  for (const auto& seat : seats) {
    std::vector<std::shared_ptr<VisitorTemplate>> candidates;
    // With templates A, B and C and B used last, the choice is between A and C. _lastContract
    // survives Release, so the first seat of the next trip also avoids the template of the
    // previous trip's last seat.
    for (const auto& visitorTemplate : _visitorsContract)
      if (visitorTemplate && visitorTemplate != _lastContract) candidates.push_back(visitorTemplate);
    // With a single template there is nothing else to choose.
    if (candidates.empty() &&
        std::find(_visitorsContract.begin(), _visitorsContract.end(), _lastContract) != _visitorsContract.end() &&
        _lastContract)
      candidates.push_back(_lastContract);
    // Leaves the loop rather than the coroutine, so the flag below is still set and an empty
    // vehicle can complete its round.
    if (candidates.empty()) break;
    _lastContract = candidates[static_cast<std::size_t>(engine::Random::Below(static_cast<int>(candidates.size())))];
    engine::Task<Ref<VisitorUnit>> spawning = SpawnVisitor(_lastContract, seat->Value());
    Ref<VisitorUnit> visitor = co_await spawning;
    // A failed spawn leaves its seat empty and the trip goes on.
    if (visitor) _visitors.push_back(visitor);
  }
  _intitialized = true;
}

// Needs _targetHotel to be set, which Trip does before its first seat. Gives an empty Ref when the
// manager or template is missing or the load yields nothing.
engine::Task<Ref<VisitorUnit>> Vehicle::SpawnVisitor(std::shared_ptr<VisitorTemplate> visitorTemplate,
                                                     Ref<engine::Transform> seat) {
  if (!_assetsManager || !visitorTemplate) co_return Ref<VisitorUnit>();
  engine::Task<Ref<VisitorUnit>> pending = _assetsManager->GetAsset<VisitorUnit>(frame::ContractRef(visitorTemplate), seat);
  Ref<VisitorUnit> visitorRef = co_await pending;
  VisitorUnit* visitor = visitorRef.Get();
  if (!visitor) co_return visitorRef;
  // Marks the visitor as riding before Initialize runs; Arrive takes the marker off again.
  visitor->AddAttribute<EffectsTag, DrivingEffectAttribute>();
  // Seat and hotel are looked up after the load, since either may have been destroyed meanwhile.
  if (engine::Transform* at = seat.Get()) visitor->GetTransform().SetPositionAndRotation(at->Position(), at->Rotation());
  if (Hotel* hotel = _targetHotel.Get()) visitor->Initialize(*hotel);
  Ref<engine::Transform> leavePoint;
  if (LevelController* controller = _levelController.Get()) leavePoint = controller->LeavePoint();
  // Added even when there is no level controller, in which case it holds an empty point.
  visitor->AddAttribute<PointsTag, SpawnPointAttribute>(nullptr, std::make_shared<SpawnPointAttribute>(leavePoint));
  co_return visitorRef;
}

// Tag and attribute type must both match, so the vehicle's other attributes start no arrival.
void Vehicle::HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) {
  if (dynamic_cast<EffectsTag*>(tag.get()) && dynamic_cast<units::DestinationReachedEffect*>(attribute.get()))
    _arrivals.Start(Arrive());
}

engine::Task<void> Vehicle::Arrive() {
  auto initialized = [this] { return _intitialized; };
  co_await engine::Until(initialized);
  // Tells the two arrivals apart. On a road of 80 with the hotel at 50, progress is about 0.63 at
  // the first stop, so visitors get off; at the second it is 1 and the vehicle is released.
  if (_progressAttribute->Value() >= 1.0f) {
    Release();
    co_return;
  }
  for (const Ref<VisitorUnit>& ref : _visitors)
    if (VisitorUnit* visitor = ref.Get()) {
      visitor->GetTransform().SetParent(nullptr, true);
      visitor->RemoveAttribute<EffectsTag, DrivingEffectAttribute>();
    }
  co_await engine::Seconds(1.0f);
  const engine::SplinePath* path = _pathAttribute->Value().Get();
  // The new destination makes PathMovementHandler remove the effect and drive on, so reaching the
  // end adds it again and starts the second arrival.
  _destinationDistanceAttribute->SetValue(path ? path->Length() : 0.0f);
}

void Vehicle::Release() {
  // Ensures the attributes are taken before they are written, even if neither Awake nor Construct
  // has run.
  TakeAttributes();
  _destinationDistanceAttribute->SetValue(0.0f);
  _traveledDistanceAttribute->SetValue(0.0f);
  _progressAttribute->SetValue(0.0f);
  _intitialized = false;
  // Comes last, so whoever hears of the release finds the values already reset.
  AttributableGameObjectInstance::Release();
}

void Vehicle::SerializeMembers(engine::Archive& archive) {
  // Just the visitor templates are added to the base's data; the trip state is rebuilt by
  // Construct and Trip.
  AttributableGameObjectInstance::SerializeMembers(archive);
  archive.Field("_visitorsContract", _visitorsContract);
}

}  // namespace gameplay
