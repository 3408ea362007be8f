/*
 * Implements the conditions' shared life cycle, the composites and the quest condition. A change
 * of value or a child's event leads to CheckSatisfying, which calls Satisfy if the condition holds
 * and is active, and Satisfy raises OnSatisfied for the listeners. Initialize has to come first,
 * since conditions start inactive and inactive ones ignore Satisfy.
 */
#include "presentation/conditions/Condition.h"

#include <algorithm>


namespace presentation {

// ---------------------------------------------------------------- Condition

void Condition::Initialize() { SetActive(!_wasSatisfied); }

void Condition::Satisfy() {
  if (!_isActive) return;
  if (!_wasSatisfied) {
    _wasSatisfied = true;
    // Done before the raise, so a listener that triggers another check finds the condition
    // inactive. The call is virtual: a composite turns its children off as well.
    if (!_isRepeatable) SetActive(false);
  } else if (!_isRepeatable) {
    // Reached when SetActive(true) has revived a condition that was already satisfied; it does not
    // raise again.
    return;
  }
  OnSatisfied.Raise(*this);
}

void Condition::CheckSatisfying() {
  if (IsSatisfying() && _isActive) Satisfy();
}

void Condition::SetActive(bool value) { _isActive = value; }

void Condition::RestoreReferences(const Condition&) {}

// Subscribers are not carried over, so the copy starts with no listeners.
void Condition::CopyFlagsTo(Condition& copy) const {
  copy._isRepeatable = _isRepeatable;
  copy._wasSatisfied = _wasSatisfied;
  copy._isActive = _isActive;
}

void Condition::Serialize(engine::Archive& archive) {
  archive.Field("_isRepeatable", _isRepeatable);
  archive.Field("_wasSatisfied", _wasSatisfied);
  archive.Field("_isActive", _isActive);
}

// ---------------------------------------------------------------- composites

void CompositeCondition::Construct(engine::di::IObjectResolver& resolver) {
  for (const auto& child : _conditions)
    if (child) resolver.Inject(static_cast<engine::Trackable&>(*child));
}

void CompositeCondition::RemoveCondition(const ConditionPtr& condition) {
  auto found = std::find(_conditions.begin(), _conditions.end(), condition);
  if (found != _conditions.end()) _conditions.erase(found);
}

void CompositeCondition::Initialize() {
  // Passes the flag down to the children first; each child's own Initialize then decides its final
  // state.
  SetActive(!_wasSatisfied);
  _initialized = true;
  // A copy, so that the loop stays valid if a child's Initialize changes the list.
  const auto children = _conditions;
  for (const auto& child : children) {
    if (!child) continue;
    child->Initialize();
    child->OnSatisfied.Subscribe<&CompositeCondition::HandleChildSatisfied>(this);
  }
}

// Often runs inside a child's raise, through HandleChildSatisfied, so that child's event loses a
// subscriber while it is being raised.
void CompositeCondition::Satisfy() {
  Condition::Satisfy();
  for (const auto& child : _conditions)
    if (child) child->OnSatisfied.Unsubscribe<&CompositeCondition::HandleChildSatisfied>(this);
}

void CompositeCondition::SetActive(bool value) {
  Condition::SetActive(value);
  for (const auto& child : _conditions)
    if (child) child->SetActive(value);
}

void CompositeCondition::RestoreReferences(const Condition& definition) {
  auto* other = dynamic_cast<const CompositeCondition*>(&definition);
  if (!other) return;
  // Children are paired by position; with three here and two in the definition, the third is left
  // as it is.
  const std::size_t n = std::min(_conditions.size(), other->_conditions.size());
  for (std::size_t i = 0; i < n; ++i)
    if (_conditions[i] && other->_conditions[i]) _conditions[i]->RestoreReferences(*other->_conditions[i]);
}

void CompositeCondition::HandleChildSatisfied(Condition&) { CheckSatisfying(); }

void CompositeCondition::Serialize(engine::Archive& archive) {
  Condition::Serialize(archive);
  archive.Field("_conditions", _conditions);
  archive.Field("_initialized", _initialized);
}

bool AndCondition::IsSatisfying() const {
  if (!_initialized) return false;
  // A null child makes the whole condition false, whereas OrCondition passes over it.
  return std::all_of(_conditions.begin(), _conditions.end(), [](const ConditionPtr& c) { return c && c->IsSatisfying(); });
}

bool OrCondition::IsSatisfying() const {
  if (!_initialized) return false;
  return std::any_of(_conditions.begin(), _conditions.end(), [](const ConditionPtr& c) { return c && c->IsSatisfying(); });
}

// ---------------------------------------------------------------- QuestCompletedCondition

void QuestCompletedCondition::Construct(std::shared_ptr<economy::TokensManager> tokensManager) {
  _tokensManager = std::move(tokensManager);
}

// Without a tokens manager nothing is counted, so Construct has to come before this.
void QuestCompletedCondition::Initialize() {
  BiggerOrEqualCondition<int>::Initialize();
  if (_tokensManager) _tokensManager->OnTokenRegistered.Subscribe<&QuestCompletedCondition::HandleTokenRegistered>(this);
}

void QuestCompletedCondition::Satisfy() {
  BiggerOrEqualCondition<int>::Satisfy();
  if (_tokensManager)
    _tokensManager->OnTokenRegistered.Unsubscribe<&QuestCompletedCondition::HandleTokenRegistered>(this);
}

void QuestCompletedCondition::HandleTokenRegistered(const std::string& id, int amount) {
  // Amounts add up: with a satisfying value of 3, registrations of 1 and 2 satisfy it on the
  // second.
  if (id == _questTokenId) SetCurrentValue(GetCurrentValue() + amount);
}

// The tokens manager is not copied either, so the copy needs its own Construct.
std::shared_ptr<Condition> QuestCompletedCondition::CopyInstance() const {
  auto copy = std::make_shared<QuestCompletedCondition>(_questTokenId);
  CopyFlagsTo(*copy);
  return copy;
}

void QuestCompletedCondition::Serialize(engine::Archive& archive) {
  BiggerOrEqualCondition<int>::Serialize(archive);
  archive.Field("_questTokenId", _questTokenId);
}

}  // namespace presentation
