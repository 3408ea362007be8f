/*
 * Defines how attributes that hold a condition are compared and copied. Equality goes by the
 * condition's pointer, which SetInstance and CopyInstance share, whereas CopyConditionInstance
 * copies the condition itself, so its result is not equal to the source.
 */
#include "presentation/quests/ConditionAttributes.h"

#include <typeinfo>

namespace presentation {

bool ConditionAttribute::Equals(const engine::Trackable* other) const {
  auto* attribute = dynamic_cast<const ConditionAttribute*>(other);
  // The typeid test keeps an activation and a completion attribute with the same condition
  // unequal; the cast alone accepts both.
  return attribute && typeid(*attribute) == typeid(*this) && attribute->_value == _value;
}

// Leaves the condition out, so the hash stays the same when SetInstance replaces it.
std::size_t ConditionAttribute::GetHashCode() const { return fundamentals::ClassNameHash("ConditionAttribute"); }

void ConditionAttribute::SetInstance(const fundamentals::IAttribute* other) {
  auto* attribute = dynamic_cast<const ConditionAttribute*>(other);
  if (!attribute) return;
  _value = attribute->_value;
  OnChanged.Raise(*this);
}

std::shared_ptr<fundamentals::IAttribute> ConditionAttribute::CopyInstance() const {
  return std::make_shared<ConditionAttribute>(_value);
}

void ConditionAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

std::shared_ptr<ActivateConditionAttribute> ActivateConditionAttribute::CopyConditionInstance() const {
  return std::make_shared<ActivateConditionAttribute>(_value ? _value->CopyInstance() : nullptr);
}

std::shared_ptr<CompleteConditionAttribute> CompleteConditionAttribute::CopyConditionInstance() const {
  return std::make_shared<CompleteConditionAttribute>(_value ? _value->CopyInstance() : nullptr);
}

}  // namespace presentation
