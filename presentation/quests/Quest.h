#pragma once
// A quest: active once all of its activation conditions have been satisfied, then
// completed once all of its completion conditions have been.
//
// Promises:
// - Built from a definition it holds a copy of the definition's id and of each of its
//   condition attributes, each condition copied, in the definition's order.
// - Saved: the two flags and the attributes; the condition lists are rebuilt from the
//   attributes.
// - Initialize watches the conditions of the quest's current stage. A condition that
//   was satisfied before (restored) is left out; when that leaves a stage with nothing
//   to wait for, the stage ends at once, as its last satisfaction would have ended it.
//   A stage without conditions from the start never ends.
// - OnActivated is raised before the completion conditions are watched, so a quest
//   whose completion holds at once is reported activated before it is completed.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/IData.h"
#include "presentation/conditions/Condition.h"

namespace presentation {

class Quest : public fundamentals::Attributable {
 public:
  Quest() = default;
  explicit Quest(fundamentals::IData* data);

  engine::Event<Quest&> OnActivated;
  engine::Event<Quest&> OnCompleted;

  // Injects the conditions of the condition attributes and lists them.
  void Construct(engine::di::IObjectResolver& resolver);
  void Initialize();
  // Gives the restored conditions the references that saves do not keep, from the
  // definition's conditions at the same positions.
  void RestoreReferences(fundamentals::IData* definition);

  void OnActivateConditionSatisfiedHandler(Condition& condition);
  void OnCompleteConditionSatisfiedHandler(Condition& condition);

  bool IsActivated() const { return _isActivated; }
  bool IsCompleted() const { return _isCompleted; }
  // The StaticsTag IdAttribute's value; empty without one.
  std::string Id();
  // Whether the quest has an IdAttribute under StaticsTag.
  bool HasId();

 protected:
  void SerializeMembers(engine::Archive& archive) override;

 private:
  void Activate();
  void Complete();

  bool _isActivated = false;
  bool _isCompleted = false;
  std::vector<ConditionPtr> _conditionsToActivate;
  std::vector<ConditionPtr> _conditionsToComplete;
};

}  // namespace presentation
