/*
 * Filters the attribute events of one attributable for the riding marker and turns them into calls
 * of Ride, with true when the marker is added and false when it is removed. The subscription lasts
 * from OnEnable to OnDisable. The marker is not looked up on enabling, so only events that arrive
 * in between count.
 */
#include "gameplay/visitors/VisitorDrivingAttributeHandler.h"

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/vehicles/VehicleAttributes.h"

namespace gameplay {

namespace {

// Tag and attribute must both match, so the same marker under another tag is ignored. A null
// pointer in either fails its cast and gives false.
bool IsDrivingMarker(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) {
  return dynamic_cast<fundamentals::EffectsTag*>(tag.get()) && dynamic_cast<DrivingEffectAttribute*>(attribute.get());
}

}  // namespace

void VisitorDrivingAttributeHandler::OnEnable() {
  fundamentals::IAttributable* attributable = _attributable.Get();
  if (!attributable) return;
  attributable->OnAttributeAdded.Subscribe<&VisitorDrivingAttributeHandler::HandleAttributeAdded>(this);
  attributable->OnAttributeRemoved.Subscribe<&VisitorDrivingAttributeHandler::HandleAttributeRemoved>(this);
  // OnDisable unsubscribes from this one, even if the public _attributable has been changed since.
  _subscribed = _attributable;
}

void VisitorDrivingAttributeHandler::OnDisable() {
  if (fundamentals::IAttributable* attributable = _subscribed.Get()) {
    attributable->OnAttributeAdded.Unsubscribe<&VisitorDrivingAttributeHandler::HandleAttributeAdded>(this);
    attributable->OnAttributeRemoved.Unsubscribe<&VisitorDrivingAttributeHandler::HandleAttributeRemoved>(this);
  }
  _subscribed = {};
}

void VisitorDrivingAttributeHandler::HandleAttributeAdded(const fundamentals::TagPtr& tag,
                                                          const fundamentals::AttributePtr& attribute) {
  if (IsDrivingMarker(tag, attribute)) Ride(true);
}

void VisitorDrivingAttributeHandler::HandleAttributeRemoved(const fundamentals::TagPtr& tag,
                                                            const fundamentals::AttributePtr& attribute) {
  if (IsDrivingMarker(tag, attribute)) Ride(false);
}

// Sets fixed states and remembers none: after a ride everything listed is switched on, whatever it
// was before. The lists should therefore hold only what is meant to be on while the visitor walks.
// Empty references are skipped.
void VisitorDrivingAttributeHandler::Ride(bool riding) {
  for (const auto& ref : _handlersToDisable)
    if (fundamentals::AbstractHandler* handler = ref.Get()) {
      if (riding)
        handler->Deactivate();
      else
        handler->Activate();
    }
  for (const auto& ref : _objectsToDisable)
    if (engine::GameObject* object = ref.Get()) object->SetActive(!riding);
  if (engine::NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(!riding);
}

void VisitorDrivingAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_agent", _agent);
  archive.Field("_handlersToDisable", _handlersToDisable);
  archive.Field("_objectsToDisable", _objectsToDisable);
}

}  // namespace gameplay
