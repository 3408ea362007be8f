#pragma once
// Performs a queue of configured behaviours, each once and strictly in list order, as
// soon as the condition of the one at the head holds.
//
// Promises:
// - The queue is built once, when the component is injected, and runs at once then.
// - The queue reads IsSatisfying, not the event: a condition that has fired and no
//   longer holds blocks it; one that holds while an earlier variant waits is performed
//   in the same run as that one. A missing condition blocks it too.
// - While enabled it runs again whenever one of its conditions is satisfied; while
//   disabled it does not move, and enabling it catches up.
// - A behaviour may satisfy a later condition while it is performed: the queue runs
//   again from inside the running one, which finds its head already advanced.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/di/Resolver.h"
#include "engine/scene/Component.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "presentation/conditions/Condition.h"

namespace presentation {

class BehaviourVariant : public engine::Trackable {
 public:
  BehaviourVariant() = default;
  BehaviourVariant(ConditionPtr condition, std::shared_ptr<fundamentals::IBehaviour> behaviour)
      : condition(std::move(condition)), behaviour(std::move(behaviour)) {}

  void Serialize(engine::Archive& archive) override;

  ConditionPtr condition;
  std::shared_ptr<fundamentals::IBehaviour> behaviour;
};

class CoditionalBehaviourImplementor : public engine::Component, public virtual fundamentals::IImplementor {
 public:
  // Injects each variant's condition and behaviour, initializes the condition, queues
  // the variant; then runs the queue.
  void Construct(engine::di::IObjectResolver& resolver);

  void PerformQueuedBehaviours();
  void HandleConditionSatisfing(Condition& condition);

  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  std::size_t QueuedCount() const { return _behavioursQueue.size(); }

  void Serialize(engine::Archive& archive) override;

  std::vector<BehaviourVariant> _behaviours;
  engine::OrderedMap<std::string, engine::Ref<engine::Object>> _objects;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::deque<BehaviourVariant> _behavioursQueue;
};

}  // namespace presentation
