/*
 * Runs a configured list of behaviours when an object is discovered, and supplies behaviours that
 * cause discovery or respond to it. Construct settles the state found at the start and subscribes
 * to added attributes; a later DiscoveredAttribute passes through HandleAttributeAdded to
 * PerformAll. DiscoverBehaviour and DiscoverObjectBehaviour call Discover on an object, while
 * AppendRoofToFloorBehaviour moves a roof to an object's top point.
 */
#include "gameplay/discovering/DiscoverBehaviours.h"

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/discovering/DiscoveringAttributes.h"

namespace gameplay {

using fundamentals::VariablesTag;

void DiscoverAttributeHandler::Construct(engine::di::IObjectResolver& resolver) {
  // Injection finishes for the whole list before any reaction runs, because both branches below
  // call into the reactions.
  for (const auto& reaction : _discoverReactions)
    if (reaction) resolver.Inject(static_cast<engine::Trackable&>(*reaction));
  fundamentals::IAttributable* attributable = _attributable.Get();
  if (!attributable) return;
  if (attributable->ContainAttribute<VariablesTag, DiscoveredAttribute>()) {
    PerformAll();
  } else {
    // Iterates over a copy, as PerformAll does. The copied shared pointers also keep a reaction
    // alive if it is taken off the list meanwhile.
    const auto reactions = _discoverReactions;
    for (const auto& reaction : reactions)
      if (reaction) reaction->Interrupt(*this);
  }
  // Drops the earlier subscription, so that constructing again does not make one discovery perform
  // the reactions twice.
  if (fundamentals::IAttributable* previous = _subscribed.Get())
    previous->OnAttributeAdded.Unsubscribe<&DiscoverAttributeHandler::HandleAttributeAdded>(this);
  attributable->OnAttributeAdded.Subscribe<&DiscoverAttributeHandler::HandleAttributeAdded>(this);
  _subscribed = _attributable;
}

void DiscoverAttributeHandler::HandleAttributeAdded(const fundamentals::TagPtr& tag,
                                                    const fundamentals::AttributePtr& attribute) {
  // Activity is checked when the event arrives; the subscription itself stays in place while the
  // handler is inactive.
  if (!IsActive() || !dynamic_cast<VariablesTag*>(tag.get()) || !dynamic_cast<DiscoveredAttribute*>(attribute.get()))
    return;
  PerformAll();
}

void DiscoverAttributeHandler::PerformAll() {
  // A reaction may change the list while it runs.
  const auto reactions = _discoverReactions;
  for (const auto& reaction : reactions)
    if (reaction) reaction->Perform(*this);
}

engine::Ref<engine::Object> DiscoverAttributeHandler::FindObject(const std::string& key) {
  // Uses find so that an unknown key yields an empty reference and adds no entry to the
  // dictionary.
  auto found = _objectsDictionary.find(key);
  return found == _objectsDictionary.end() ? engine::Ref<engine::Object>() : found->second;
}

void DiscoverAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_discoverReactions", _discoverReactions);
  archive.Field("_objectsDictionary", _objectsDictionary);
}

void DiscoverBehaviour::Perform(fundamentals::IImplementor&) {
  if (DiscoverableObject* discoverable = _discoverable.Get()) discoverable->Discover();
}

void DiscoverBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_discoverable", _discoverable);
}

void DiscoverObjectBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  // An object of another type is passed over without effect.
  if (auto* discoverable = dynamic_cast<DiscoverableObject*>(&interplayObject)) discoverable->Discover();
}

void AppendRoofToFloorBehaviour::Perform(fundamentals::IImplementor&) {
  DiscoverableObject* discoverable = _discoverable.Get();
  engine::Transform* roof = _roofTransform.Get();
  if (!discoverable || !roof) return;
  auto top = discoverable->GetAttribute<fundamentals::PointsTag, fundamentals::TopPointAttribute>();
  engine::Transform* point = top ? top->Value().Get() : nullptr;
  // The position is set once per call and the roof is not parented to the point. A point at (2, 6,
  // 2) with an offset of (0, 0.5, 0) puts the roof at (2, 6.5, 2); without a top point the roof
  // stays where it is.
  if (point) roof->SetPosition(point->Position() + _positionOffset);
}

void AppendRoofToFloorBehaviour::Serialize(engine::Archive& archive) {
  IBehaviour::Serialize(archive);
  archive.Field("_discoverable", _discoverable);
  archive.Field("_roofTransform", _roofTransform);
  archive.Field("_positionOffset", _positionOffset);
}

}  // namespace gameplay
