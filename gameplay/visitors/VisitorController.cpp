/*
 * Steers a visitor by listening to its attributes: changes of hotel, floor and queue number become
 * values of its destination attribute, and effects added to it drive the way out. Awake has to
 * fetch the attributes before OnEnable can subscribe to them. The walking is not done here; a
 * DestinationReachedEffect on the visitor tells this code that a target was reached. Release ends
 * the round by clearing the state, so that the same visitor can start another.
 */
#include "gameplay/visitors/VisitorController.h"

#include "economy/rewards/Rewards.h"
#include "engine/async/Wait.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/utilities/TransformExtensions.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/vehicles/VehicleAttributes.h"
#include "gameplay/visitors/VisitorUnit.h"

namespace gameplay {

using engine::Ref;
using fundamentals::EffectsTag;
using fundamentals::ParametersTag;
using fundamentals::PointsTag;
using fundamentals::VariablesTag;
using units::DestinationReachedEffect;

// The four pointers are set together or, without a visitor, not at all. That is why other methods
// test _hotelAttribute alone and then use the rest.
void VisitorController::Awake() {
  VisitorUnit* visitor = _visitor.Get();
  if (!visitor) return;
  _destinationPointAttribute = fundamentals::OwnAttribute<VariablesTag, units::DestinationPointAttribute>(*visitor);
  _hotelAttribute = fundamentals::OwnAttribute<VariablesTag, HotelAttribute>(*visitor);
  _floorAttribute = fundamentals::OwnAttribute<VariablesTag, FloorAttribute>(*visitor);
  _queueNumberAttribute = fundamentals::OwnAttribute<VariablesTag, QueueNumberAttribute>(*visitor);
}

void VisitorController::OnEnable() {
  VisitorUnit* visitor = _visitor.Get();
  if (!visitor || !_hotelAttribute) return;
  visitor->OnAttributeAdded.Subscribe<&VisitorController::HandleAttributeAdded>(this);
  _hotelAttribute->OnValueChanged.Subscribe<&VisitorController::HandleHotelChanged>(this);
  _floorAttribute->OnValueChanged.Subscribe<&VisitorController::HandleFloorChanged>(this);
  _queueNumberAttribute->OnValueChanged.Subscribe<&VisitorController::HandleQueueNumberChanged>(this);
  // Remembers which visitor was subscribed to, as _visitor is a public field and could name
  // another one by the time OnDisable runs.
  _subscribed = _visitor;
}

void VisitorController::OnDisable() {
  _walkIn.StopAll();
  if (VisitorUnit* visitor = _subscribed.Get())
    visitor->OnAttributeAdded.Unsubscribe<&VisitorController::HandleAttributeAdded>(this);
  // Empty when OnEnable returned early, in which case there is nothing to unsubscribe.
  if (_subscribed) {
    _hotelAttribute->OnValueChanged.Unsubscribe<&VisitorController::HandleHotelChanged>(this);
    _floorAttribute->OnValueChanged.Unsubscribe<&VisitorController::HandleFloorChanged>(this);
    _queueNumberAttribute->OnValueChanged.Unsubscribe<&VisitorController::HandleQueueNumberChanged>(this);
  }
  _subscribed = {};
}

engine::Transform* VisitorController::Entrance() const {
  Hotel* hotel = _hotelAttribute ? _hotelAttribute->Value().Get() : nullptr;
  if (!hotel) return nullptr;
  auto enter = hotel->GetAttribute<PointsTag, EnterPointAttribute>();
  return enter ? enter->Value().Get() : nullptr;
}

void VisitorController::SetDestination(const engine::Vector3& point) {
  if (_destinationPointAttribute) _destinationPointAttribute->SetValue(point);
}

// Emptying the hotel leaves the destination alone, so a visitor on its way out keeps its target.
// For an entrance at z = 10 facing +z the target is z = 9, one unit outside.
void VisitorController::HandleHotelChanged(const Ref<Hotel>& hotel) {
  if (!hotel) return;
  if (engine::Transform* entrance = Entrance()) SetDestination(entrance->Position() - entrance->Forward());
}

// Ignored once a floor is held, so a late queue change cannot call back a visitor that is walking
// in. With the entrance at z = 10 facing +z, number 3 gives z = 4.
void VisitorController::HandleQueueNumberChanged(int number) {
  if (!_hotelAttribute->Value() || _floorAttribute->Value()) return;
  if (engine::Transform* entrance = Entrance())
    SetDestination(entrance->Position() - entrance->Forward() * (2.0f * static_cast<float>(number)));
}

void VisitorController::HandleFloorChanged(const Ref<DiscoverableObject>& floor) {
  // Stopped before the test, so an emptied floor also ends a waiting walk-in and two never run
  // side by side.
  _walkIn.StopAll();
  if (!floor) return;
  _walkIn.Start(WalkIn(floor));
}

engine::Task<void> VisitorController::WalkIn(Ref<DiscoverableObject> floor) {
  Hotel* hotel = _hotelAttribute->Value().Get();
  // With an empty queue the visitor first has to arrive at its current target; with others queued
  // it gets its new target without waiting.
  if (hotel && hotel->QueuedVisitors().empty()) {
    auto reached = [this] {
      VisitorUnit* visitor = _visitor.Get();
      return visitor && visitor->ContainAttribute<EffectsTag, DestinationReachedEffect>();
    };
    // The condition uses this object on each check, so the routine must not outlive it; OnDisable
    // stops it.
    co_await engine::Until(reached);
  }
  // The entrance is looked up after the wait, so it belongs to the hotel the visitor has now.
  if (engine::Transform* entrance = Entrance()) SetDestination(entrance->Position() + entrance->Forward() * 2.0f);
  VisitorUnit* visitor = _visitor.Get();
  DiscoverableObject* target = floor.Get();
  if (!visitor || !target) co_return;
  // The reward is copied to the visitor because its floor attribute is emptied when the stay ends,
  // while RestInHotelBehaviour pays later from the visitor's own attribute. One left from an
  // earlier stay is overwritten.
  if (auto reward = target->GetAttribute<ParametersTag, economy::RewardAttribute>()) {
    auto own = visitor->GetAttribute<ParametersTag, economy::RewardAttribute>();
    if (!own) {
      own = std::make_shared<economy::RewardAttribute>();
      visitor->AddAttribute<ParametersTag, economy::RewardAttribute>(nullptr, own);
    }
    own->SetInstance(reward.get());
  }
}

void VisitorController::Update() {
  VisitorUnit* visitor = _visitor.Get();
  if (!visitor || !_hotelAttribute || !_hotelAttribute->Value() || _queueNumberAttribute->Value() <= 0) return;
  if (!visitor->ContainAttribute<EffectsTag, DestinationReachedEffect>()) return;
  if (engine::Transform* entrance = Entrance())
    fundamentals::TransformExtensions::LookTargetSmooth(visitor->GetTransform(), entrance->Position(),
                                                        5.0f * engine::Time::DeltaTime());
}

// Two steps of the way out. Completion sets the leave point as target; a DestinationReachedEffect
// added after that releases the visitor. One added before completion, at the queue or inside the
// hotel, does nothing here, and neither does one already held when the stay completes.
void VisitorController::HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) {
  if (!dynamic_cast<EffectsTag*>(tag.get())) return;
  VisitorUnit* visitor = _visitor.Get();
  if (!visitor) return;
  if (dynamic_cast<CompletedEffectAttribute*>(attribute.get())) {
    auto leave = visitor->GetAttribute<PointsTag, SpawnPointAttribute>();
    if (engine::Transform* point = leave ? leave->Value().Get() : nullptr) SetDestination(point->Position());
  } else if (dynamic_cast<DestinationReachedEffect*>(attribute.get()) &&
             visitor->ContainAttribute<EffectsTag, CompletedEffectAttribute>()) {
    Release();
  }
}

void VisitorController::Release() {
  _walkIn.StopAll();
  if (_hotelAttribute) {
    // The hotel goes first: with it empty, the change of queue number to 0 below sets no new
    // destination.
    _hotelAttribute->SetValue({});
    _floorAttribute->SetValue({});
    _queueNumberAttribute->SetValue(0);
  }
  VisitorUnit* visitor = _visitor.Get();
  if (!visitor) return;
  // Both effects are taken off before the visitor is handed back, because its pool may give it out
  // again. A leftover DestinationReachedEffect would let the next WalkIn pass its wait at once.
  visitor->RemoveAttribute<EffectsTag, CompletedEffectAttribute>();
  visitor->RemoveAttribute<EffectsTag, DestinationReachedEffect>();
  visitor->Release();
}

void VisitorController::Serialize(engine::Archive& archive) {
  GameObjectInstance::Serialize(archive);
  archive.Field("_visitor", _visitor);
}

}  // namespace gameplay
