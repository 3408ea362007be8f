/*
 * Turns the elevator's moving marker into behaviours and sets the height of its end stop from a
 * floor. The handler listens to its attributable from enabling to disabling; an added marker picks
 * one behaviour, a removed one picks another by where the handler then stands, and both go through
 * PerformBehaviour, which keeps a single current behaviour. The floor reaction shares no state
 * with the handler and writes only the end transform's position.
 */
#include "gameplay/elevator/ElevatorBehaviours.h"

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/Tags.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

using fundamentals::AttributePtr;
using fundamentals::TagPtr;

namespace {

// Both casts must succeed: another effect under EffectsTag, or the moving attribute under another
// tag, does not count, and neither does a null pointer.
bool IsMovingMarker(const TagPtr& tag, const AttributePtr& attribute) {
  return dynamic_cast<fundamentals::EffectsTag*>(tag.get()) &&
         dynamic_cast<units::MovingEffectAttribute*>(attribute.get());
}

}  // namespace

void ElevatorHandleMovingAttribute::OnEnable() {
  // Remembered apart from `_attributable`, so that OnDisable unsubscribes from the very object
  // subscribed here.
  _subscribed = _attributable;
  if (fundamentals::IAttributable* elevator = _subscribed.Get()) {
    elevator->OnAttributeAdded.Subscribe<&ElevatorHandleMovingAttribute::HandleAttributeAdded>(this);
    elevator->OnAttributeRemoved.Subscribe<&ElevatorHandleMovingAttribute::HandleAttributeRemoved>(this);
  }
}

void ElevatorHandleMovingAttribute::OnDisable() {
  if (fundamentals::IAttributable* elevator = _subscribed.Get()) {
    elevator->OnAttributeAdded.Unsubscribe<&ElevatorHandleMovingAttribute::HandleAttributeAdded>(this);
    elevator->OnAttributeRemoved.Unsubscribe<&ElevatorHandleMovingAttribute::HandleAttributeRemoved>(this);
  }
  _subscribed.Reset();
}

void ElevatorHandleMovingAttribute::HandleAttributeAdded(const TagPtr& tag, const AttributePtr& attribute) {
  if (!IsActive() || !IsMovingMarker(tag, attribute)) return;
  PerformBehaviour(_movingBehaviour);
}

void ElevatorHandleMovingAttribute::HandleAttributeRemoved(const TagPtr& tag, const AttributePtr& attribute) {
  if (!IsActive() || !IsMovingMarker(tag, attribute)) return;
  engine::Transform* bottom = _bottomPoint.Get();
  // The distance must be strictly below the tolerance: 0.05 away counts as the bottom, 0.25 away
  // as the top. Without a bottom point the result is the top.
  const bool atBottom =
      bottom && engine::math::Distance(GetTransform().Position(), bottom->Position()) < kBottomTolerance;
  PerformBehaviour(atBottom ? _reachedBottomBehaviour : _reachedTopBehaviour);
}

void ElevatorHandleMovingAttribute::PerformBehaviour(const std::shared_ptr<fundamentals::IBehaviour>& behaviour) {
  // Kept alive while they run: a behaviour may change the handler's fields.
  const std::shared_ptr<fundamentals::IBehaviour> last = _lastBehaviour;
  if (last) last->Interrupt(*this);
  // Stored before it performs, so a marker change raised during Perform finds this behaviour as
  // the one to interrupt. An empty one is stored too, which keeps the old behaviour from being
  // interrupted twice.
  _lastBehaviour = behaviour;
  if (behaviour) behaviour->Perform(*this);
}

engine::Ref<engine::Object> ElevatorHandleMovingAttribute::FindObject(const std::string& key) {
  // An unknown key gives an empty reference and adds no entry.
  auto found = _objects.find(key);
  return found == _objects.end() ? engine::Ref<engine::Object>() : found->second;
}

void ElevatorHandleMovingAttribute::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_bottomPoint", _bottomPoint);
  archive.Field("_reachedTopBehaviour", _reachedTopBehaviour);
  archive.Field("_reachedBottomBehaviour", _reachedBottomBehaviour);
  archive.Field("_movingBehaviour", _movingBehaviour);
  archive.Field("_objects", _objects);
}

void AppendElevatorToFloor::Perform(fundamentals::IImplementor&) {
  DiscoverableObject* floor = _discoverable.Get();
  engine::Transform* end = _elevatorEndTransform.Get();
  if (!floor || !end) return;
  auto top = floor->GetAttribute<fundamentals::PointsTag, fundamentals::TopPointAttribute>();
  engine::Transform* point = top ? top->Value().Get() : nullptr;
  if (!point) return;
  const engine::Vector3 at = end->Position();
  // The height is set, not added, so performing twice gives the same result: an end at (2, 3, 5),
  // a point at height 12 and an offset of 0.5 give (2, 12.5, 5).
  end->SetPosition(engine::Vector3(at.x, point->Position().y + _positionOffset.y, at.z));
}

void AppendElevatorToFloor::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_discoverable", _discoverable);
  archive.Field("_elevatorEndTransform", _elevatorEndTransform);
  archive.Field("_positionOffset", _positionOffset);
}

}  // namespace gameplay
