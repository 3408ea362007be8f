#pragma once
// Attributes holding a condition. Two are equal only when of the same class and
// holding the same condition, so a tag can hold several.
#include <memory>

#include "fundamentals/attributes/IAttribute.h"
#include "presentation/conditions/Condition.h"

namespace presentation {

class ConditionAttribute : public fundamentals::IAttribute {
 public:
  ConditionAttribute() = default;
  explicit ConditionAttribute(ConditionPtr value) : _value(std::move(value)) {}

  const ConditionPtr& Value() const { return _value; }

  bool Equals(const engine::Trackable* other) const override;
  std::size_t GetHashCode() const override;

  // Takes the other's condition and raises OnChanged.
  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  // A plain ConditionAttribute sharing the condition.
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  ConditionPtr _value;
};

// The conditions that make a quest active.
class ActivateConditionAttribute : public ConditionAttribute {
 public:
  using ConditionAttribute::ConditionAttribute;
  // The copy quests make: of this class, holding a copy of the condition.
  std::shared_ptr<ActivateConditionAttribute> CopyConditionInstance() const;
};

// The conditions that complete an active quest.
class CompleteConditionAttribute : public ConditionAttribute {
 public:
  using ConditionAttribute::ConditionAttribute;
  std::shared_ptr<CompleteConditionAttribute> CopyConditionInstance() const;
};

}  // namespace presentation
