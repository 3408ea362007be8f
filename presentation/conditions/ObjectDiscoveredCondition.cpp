/*
 * Turns the discovery event of a scene object into the boolean value of a condition. Initialize
 * subscribes and then reads the present state once, HandleDiscovered passes on later changes, and
 * Satisfy ends the subscription.
 */
#include "presentation/conditions/ObjectDiscoveredCondition.h"

namespace presentation {

void ObjectDiscoveredCondition::Initialize() {
  EqualCondition<bool>::Initialize();
  gameplay::DiscoverableObject* discoverable = _discoverable.Get();
  if (!discoverable) return;
  discoverable->OnDiscovered().Subscribe<&ObjectDiscoveredCondition::HandleDiscovered>(this);
  // An object discovered before the subscription is caught by this read, because the event alone
  // would report only later discoveries.
  if (_isActive && discoverable->IsDiscovered()) SetCurrentValue(true);
}

void ObjectDiscoveredCondition::Satisfy() {
  EqualCondition<bool>::Satisfy();
  if (gameplay::DiscoverableObject* discoverable = _discoverable.Get())
    discoverable->OnDiscovered().Unsubscribe<&ObjectDiscoveredCondition::HandleDiscovered>(this);
}

void ObjectDiscoveredCondition::HandleDiscovered(gameplay::IDiscoverable&) {
  if (gameplay::DiscoverableObject* discoverable = _discoverable.Get()) SetCurrentValue(discoverable->IsDiscovered());
}

std::shared_ptr<Condition> ObjectDiscoveredCondition::CopyInstance() const {
  // The copy refers to the same object but has no subscription of its own until its Initialize
  // runs.
  auto copy = std::make_shared<ObjectDiscoveredCondition>(_discoverable);
  CopyFlagsTo(*copy);
  return copy;
}

void ObjectDiscoveredCondition::Serialize(engine::Archive& archive) {
  EqualCondition<bool>::Serialize(archive);
  // Editor data: read from data files, never written to saves (which cannot refer
  // to scene objects).
  if (archive.IsReading() || archive.Context().writeRef) archive.Field("_discoverable", _discoverable);
}

void ObjectDiscoveredCondition::RestoreReferences(const Condition& definition) {
  auto* other = dynamic_cast<const ObjectDiscoveredCondition*>(&definition);
  // Only an empty reference is filled, and a definition of another class changes nothing.
  if (other && !_discoverable) _discoverable = other->_discoverable;
}

}  // namespace presentation
