/*
 * Moves a quest through activation and completion by watching two lists of conditions. The
 * constructor or a restored save supplies the attributes, RestoreReferences refills what saves
 * omit, Construct builds the lists from the attributes, and Initialize starts watching, in that
 * order. Each satisfied condition returns through a handler that takes it off its list, and the
 * last one ends the stage.
 */
#include "presentation/quests/Quest.h"

#include <algorithm>

#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "presentation/quests/ConditionAttributes.h"

namespace presentation {

using fundamentals::IAttributable;
using fundamentals::StaticsTag;

namespace {

// The conditions of one stage's attributes, in order.
template <class A>
std::vector<ConditionPtr> ConditionsOf(IAttributable& attributable) {
  std::vector<ConditionPtr> out;
  // Null conditions are kept, so positions still match the attributes when RestoreStage pairs by
  // index; Construct drops them later.
  for (const auto& attribute : attributable.GetAttributes<StaticsTag, A>()) out.push_back(attribute->Value());
  return out;
}

template <class A>
void RestoreStage(IAttributable& restored, IAttributable& definition) {
  auto mine = ConditionsOf<A>(restored);
  auto theirs = ConditionsOf<A>(definition);
  // With three restored conditions and two in the definition, the first two are paired and the
  // third is left as it is.
  const std::size_t n = std::min(mine.size(), theirs.size());
  for (std::size_t i = 0; i < n; ++i)
    if (mine[i] && theirs[i]) mine[i]->RestoreReferences(*theirs[i]);
}

// Subscribes `Handler` to the conditions of a stage and initializes them; those
// satisfied before leave the list. True when that left a stage that had conditions
// with none.
template <auto Handler>
bool Watch(Quest& quest, std::vector<ConditionPtr>& conditions) {
  const bool hadAny = !conditions.empty();
  std::erase_if(conditions, [](const ConditionPtr& c) { return c->WasSatisfied(); });
  // Decided before the loop, because a condition satisfied during its Initialize ends the stage
  // through the handler. Checking afterwards would find the list empty again and end the same
  // stage twice. Two conditions both satisfied earlier give true; a list empty from the start
  // gives false.
  const bool emptied = hadAny && conditions.empty();
  // Initialize may satisfy a condition at once, and the handler then erases it from the list;
  // looping over a copy keeps the iteration valid.
  const auto snapshot = conditions;
  for (const auto& condition : snapshot) {
    // Subscribing comes first, since a satisfaction during Initialize would otherwise go unheard
    // and the condition would stay on the list.
    condition->OnSatisfied.Subscribe<Handler>(&quest);
    condition->Initialize();
  }
  return emptied;
}

// Removes the condition from the list and drops the subscription; whether it was there.
template <auto Handler>
bool Release(Quest& quest, std::vector<ConditionPtr>& conditions, Condition& condition) {
  auto found = std::find_if(conditions.begin(), conditions.end(),
                            [&](const ConditionPtr& c) { return c.get() == &condition; });
  if (found == conditions.end()) return false;
  // Construct copied the pointer from an attribute, so the list is not the only owner and the
  // condition can still be used after the erase.
  conditions.erase(found);
  condition.OnSatisfied.Unsubscribe<Handler>(&quest);
  return true;
}

}  // namespace

Quest::Quest(fundamentals::IData* data) {
  auto* source = dynamic_cast<IAttributable*>(data);
  // Without an attributable definition the quest has no id and no conditions, and Initialize will
  // not activate it.
  if (!source) return;
  if (auto id = source->GetAttribute<StaticsTag, fundamentals::IdAttribute>())
    AddAttribute<StaticsTag, fundamentals::IAttribute>(nullptr, id->CopyInstance());
  // Appended one by one: adding would merge attributes of one class into one.
  auto tag = GetTag<StaticsTag>();
  auto append = [&](fundamentals::AttributePtr attribute) {
    Attributes()[tag].push_back(attribute);
    OnAttributeAdded.Raise(tag, attribute);
  };
  // Conditions remember whether they were satisfied, so each quest needs its own copies to keep
  // its progress apart from the definition's.
  for (const auto& a : source->GetAttributes<StaticsTag, ActivateConditionAttribute>()) append(a->CopyConditionInstance());
  for (const auto& a : source->GetAttributes<StaticsTag, CompleteConditionAttribute>()) append(a->CopyConditionInstance());
}

void Quest::Construct(engine::di::IObjectResolver& resolver) {
  auto collect = [&](std::vector<ConditionPtr> conditions, std::vector<ConditionPtr>& into) {
    for (auto& condition : conditions) {
      // Dropping nulls here lets Watch use each entry without a check. The lists are appended to,
      // so Construct is meant to run once per quest.
      if (!condition) continue;
      resolver.Inject(static_cast<engine::Trackable&>(*condition));
      into.push_back(std::move(condition));
    }
  };
  collect(ConditionsOf<ActivateConditionAttribute>(*this), _conditionsToActivate);
  collect(ConditionsOf<CompleteConditionAttribute>(*this), _conditionsToComplete);
}

void Quest::RestoreReferences(fundamentals::IData* definition) {
  auto* source = dynamic_cast<IAttributable*>(definition);
  if (!source) return;
  RestoreStage<ActivateConditionAttribute>(*this, *source);
  RestoreStage<CompleteConditionAttribute>(*this, *source);
}

void Quest::Initialize() {
  if (_isCompleted) return;
  // The flags pick the stage to resume: a quest saved as activated but not completed goes straight
  // to its completion conditions, without raising OnActivated again.
  if (!_isActivated) {
    if (Watch<&Quest::OnActivateConditionSatisfiedHandler>(*this, _conditionsToActivate)) Activate();
  } else if (Watch<&Quest::OnCompleteConditionSatisfiedHandler>(*this, _conditionsToComplete)) {
    Complete();
  }
}

void Quest::OnActivateConditionSatisfiedHandler(Condition& condition) {
  Release<&Quest::OnActivateConditionSatisfiedHandler>(*this, _conditionsToActivate, condition);
  // With three conditions the handler runs three times, and only the third call finds the list
  // empty and activates the quest.
  if (!_conditionsToActivate.empty()) return;
  Activate();
}

void Quest::OnCompleteConditionSatisfiedHandler(Condition& condition) {
  Release<&Quest::OnCompleteConditionSatisfiedHandler>(*this, _conditionsToComplete, condition);
  if (!_conditionsToComplete.empty()) return;
  Complete();
}

void Quest::Activate() {
  // Set before the event, so a listener that asks IsActivated gets true.
  _isActivated = true;
  OnActivated.Raise(*this);
  // Completion conditions are initialized only from here on. An earlier happening counts if the
  // condition reads it in Initialize, as ObjectDiscoveredCondition does with a discovered object.
  if (Watch<&Quest::OnCompleteConditionSatisfiedHandler>(*this, _conditionsToComplete)) Complete();
}

void Quest::Complete() {
  _isCompleted = true;
  OnCompleted.Raise(*this);
}

std::string Quest::Id() {
  auto id = GetAttribute<StaticsTag, fundamentals::IdAttribute>();
  return id ? id->Value() : std::string();
}

bool Quest::HasId() { return GetAttribute<StaticsTag, fundamentals::IdAttribute>() != nullptr; }

void Quest::SerializeMembers(engine::Archive& archive) {
  archive.Field("_isActivated", _isActivated);
  archive.Field("_isCompleted", _isCompleted);
}

}  // namespace presentation
