/*
 * Runs an elevator that carries one rider between two points until the hotel is built. An
 * interaction flips the destination attribute and parents the rider to the cabin; this code does
 * not move the cabin, it reads the moving marker to tell a ride from a stop. When the interaction
 * ends at rest, the rider is let off. Once the hotel is discovered and the cabin rests empty at
 * the start, the elevator retires.
 */
#include "gameplay/elevator/Elevator.h"

#include <utility>

#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/HotelAttributes.h"

namespace gameplay {

using engine::GameObject;
using engine::Vector3;
using fundamentals::EffectsTag;
using fundamentals::VariablesTag;
namespace math = engine::math;

void ElevatorBounds::Serialize(engine::Archive& archive) {
  archive.Field("center", center);
  archive.Field("size", size);
}

void Elevator::Construct(std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  _eventsManager = std::move(eventsManager);
  if (_eventsManager) _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &Elevator::HandleLevelUnloading>(this);
}

void Elevator::Awake() {
  _destinationPointAttribute = GetAttribute<VariablesTag, units::DestinationPointAttribute>();
  // With the start as first destination, the first interaction sends the cabin to the end.
  if (_destinationPointAttribute && _startPoint) _destinationPointAttribute->SetValue(_startPoint->Position());
}

void Elevator::OnEnable() {
  _subscribedZone = _interactionZone;
  if (economy::InteractionZone* zone = _subscribedZone.Get()) {
    zone->OnInteractionStarted.Subscribe<&Elevator::HandleInteractionStarted>(this);
    zone->OnInteractionStopped.Subscribe<&Elevator::HandleInteractionStopped>(this);
  }
  if (HotelBuilt()) {
    // Disabling undoes the zone subscriptions made above; the hotel is not listened to yet.
    GetGameObject().SetActive(false);
    return;
  }
  _subscribedHotel = _hotelDiscoverable;
  if (DiscoverableObject* hotel = _subscribedHotel.Get())
    hotel->OnDiscovered().Subscribe<&Elevator::HandleHotelDiscovered>(this);
}

void Elevator::OnDisable() {
  if (economy::InteractionZone* zone = _subscribedZone.Get()) {
    zone->OnInteractionStarted.Unsubscribe<&Elevator::HandleInteractionStarted>(this);
    zone->OnInteractionStopped.Unsubscribe<&Elevator::HandleInteractionStopped>(this);
  }
  _subscribedZone.Reset();
  if (DiscoverableObject* hotel = _subscribedHotel.Get())
    hotel->OnDiscovered().Unsubscribe<&Elevator::HandleHotelDiscovered>(this);
  _subscribedHotel.Reset();
  LetRiderOff();
}

void Elevator::OnDestroy() {
  if (_eventsManager) _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &Elevator::HandleLevelUnloading>(this);
}

bool Elevator::IsMoving() { return ContainAttribute<EffectsTag, units::MovingEffectAttribute>(); }

bool Elevator::IsCompleted() { return ContainAttribute<EffectsTag, CompletedEffectAttribute>(); }

// Compares the destination, not the cabin's position, so it is already true while the cabin is
// still travelling to the start. Callers check IsMoving as well.
bool Elevator::HeadsToStart() const {
  if (!_destinationPointAttribute || !_startPoint) return false;
  return math::Distance(_destinationPointAttribute->Value(), _startPoint->Position()) <= kStopTolerance;
}

bool Elevator::HotelBuilt() const {
  DiscoverableObject* hotel = _hotelDiscoverable.Get();
  return hotel && hotel->IsDiscovered();
}

void Elevator::HandleInteractionStarted() {
  if (IsMoving() || !_destinationPointAttribute || !_startPoint || !_endPoint) return;
  const Vector3 end = _endPoint->Position();
  // With the start at height 0 and the end at 10, a destination of 0 becomes 10, and the next
  // interaction turns 10 back into 0.
  const bool atEnd = math::Distance(_destinationPointAttribute->Value(), end) <= kStopTolerance;
  _destinationPointAttribute->SetValue(atEnd ? _startPoint->Position() : end);
  if (economy::InteractionZone* zone = _interactionZone.Get())
    if (GameObject* target = zone->Target()) Board(*target);
}

void Elevator::HandleInteractionStopped() {
  GameObject* rider = _rider.Get();
  if (IsMoving()) {
    if (!rider) return;
    const Vector3 origin = GetTransform().Position();
    const Vector3 offset = rider->GetTransform().Position() - origin;
    // Leaving the zone in mid-ride does not end the ride: a rider inside the box is left alone,
    // one outside is put back at the box's nearest point, and _rider stays set.
    if (_bounds.Contains(offset)) return;
    rider->SetActive(false);
    rider->GetTransform().SetPosition(origin + _bounds.ClosestPoint(offset));
    rider->SetActive(true);
    return;
  }
  LetRiderOff();
  if (HeadsToStart() && HotelBuilt()) Retire();
}

void Elevator::HandleHotelDiscovered(IDiscoverable&) {
  // A cabin on its way down, or one with its rider still aboard, waits for the rider to
  // step off at the bottom.
  if (HeadsToStart() && !IsMoving() && !RiderAboard()) Retire();
}

bool Elevator::RiderAboard() {
  // A rider who left the zone during the ride raised no step-off: it is aboard only
  // while it stands in the cabin box.
  GameObject* rider = _rider.Get();
  return rider && _bounds.Contains(rider->GetTransform().Position() - GetTransform().Position());
}

void Elevator::HandleLevelUnloading(const fundamentals::LevelUnloadingEvent&) { LetRiderOff(); }

void Elevator::Board(GameObject& rider) {
  // Boarding twice must not record the scene again: by then the rider is a child of the cabin.
  if (_rider.Get() == &rider) return;
  LetRiderOff();
  _rider = engine::Ref<GameObject>(&rider);
  // Taken before parenting, so it is the scene the rider came from.
  _riderScene = engine::Ref<engine::Scene>(rider.GetScene());
  rider.GetTransform().SetParent(&GetTransform(), true);
}

void Elevator::LetRiderOff() {
  GameObject* rider = _rider.Get();
  // Both fields are cleared before anything else, so a repeated call, as from Retire and then
  // OnDisable, does nothing.
  const engine::Ref<engine::Scene> home = std::exchange(_riderScene, engine::Ref<engine::Scene>());
  _rider.Reset();
  if (!rider) return;
  // A rider that was given another parent meanwhile keeps it, and is then not moved to its old
  // scene either.
  if (rider->GetTransform().Parent() == &GetTransform()) rider->GetTransform().SetParent(nullptr, true);
  engine::Scene* scene = home.Get();
  if (scene && scene->IsLoaded() && !rider->GetTransform().Parent())
    if (engine::World* world = engine::World::TryCurrent()) world->MoveToScene(*rider, *scene);
}

void Elevator::Retire() {
  // The rider must leave first, or it would be deactivated together with the cabin as its child.
  LetRiderOff();
  AddAttribute<EffectsTag, CompletedEffectAttribute>();
  GetGameObject().SetActive(false);
}

void Elevator::SerializeMembers(engine::Archive& archive) {
  AttributableMonoBehaviour::SerializeMembers(archive);
  archive.Field("_interactionZone", _interactionZone);
  archive.Field("_hotelDiscoverable", _hotelDiscoverable);
  archive.Field("_startPoint", _startPoint);
  archive.Field("_endPoint", _endPoint);
  archive.Field("_bounds", _bounds);
}

}  // namespace gameplay
