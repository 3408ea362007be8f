/*
 * Works through a queue of condition and behaviour pairs. Construct copies the configured list
 * into the queue, and from then on PerformQueuedBehaviours takes pairs off the front, whether
 * called by Construct, by OnEnable or by a condition's event. The configured list itself stays
 * whole, because subscribing and unsubscribing go through it.
 */
#include "presentation/conditions/CoditionalBehaviourImplementor.h"

namespace presentation {

void BehaviourVariant::Serialize(engine::Archive& archive) {
  archive.Field("condition", condition);
  archive.Field("behaviour", behaviour);
}

void CoditionalBehaviourImplementor::Construct(engine::di::IObjectResolver& resolver) {
  for (const BehaviourVariant& variant : _behaviours) {
    // Injection comes before Initialize, which may need the services: QuestCompletedCondition
    // subscribes to its tokens manager there.
    if (variant.condition) resolver.Inject(static_cast<engine::Trackable&>(*variant.condition));
    if (variant.behaviour) resolver.Inject(static_cast<engine::Trackable&>(*variant.behaviour));
    if (variant.condition) variant.condition->Initialize();
    _behavioursQueue.push_back(variant);
  }
  PerformQueuedBehaviours();
}

void CoditionalBehaviourImplementor::PerformQueuedBehaviours() {
  while (!_behavioursQueue.empty()) {
    const ConditionPtr& condition = _behavioursQueue.front().condition;
    // With conditions that hold, fail and hold, the first behaviour is performed and two pairs
    // stay queued.
    if (!condition || !condition->IsSatisfying()) return;
    // Taken off before it runs: a nested run must start at the next one.
    BehaviourVariant head = _behavioursQueue.front();
    _behavioursQueue.pop_front();
    if (head.behaviour) head.behaviour->Perform(*this);
  }
}

void CoditionalBehaviourImplementor::HandleConditionSatisfing(Condition&) { PerformQueuedBehaviours(); }

void CoditionalBehaviourImplementor::OnEnable() {
  // Covers performed variants too; their events merely cause another look at the head.
  for (const BehaviourVariant& variant : _behaviours)
    if (variant.condition)
      variant.condition->OnSatisfied.Subscribe<&CoditionalBehaviourImplementor::HandleConditionSatisfing>(this);
  PerformQueuedBehaviours();
}

void CoditionalBehaviourImplementor::OnDisable() {
  for (const BehaviourVariant& variant : _behaviours)
    if (variant.condition)
      variant.condition->OnSatisfied.Unsubscribe<&CoditionalBehaviourImplementor::HandleConditionSatisfing>(this);
}

// An unknown key gives an empty reference.
engine::Ref<engine::Object> CoditionalBehaviourImplementor::FindObject(const std::string& key) {
  auto found = _objects.find(key);
  return found == _objects.end() ? engine::Ref<engine::Object>() : found->second;
}

void CoditionalBehaviourImplementor::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_behaviours", _behaviours);
  archive.Field("_objects", _objects);
}

}  // namespace presentation
