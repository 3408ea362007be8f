#pragma once
// Conditions: configured gates that hold or not and announce the moment they are
// satisfied.
//
// Promises:
// - Initialize makes a condition active unless it was satisfied before (a restored
//   one stays inactive for good).
// - Satisfy, while active: the first time it marks the condition satisfied and, unless
//   it is repeatable, deactivates it; then it raises OnSatisfied. A repeatable one
//   raises on every satisfaction; a non-repeatable one only on the first.
// - A value condition ignores values set while it is inactive, so its current value
//   stays as it was when it turned inactive.
// - A composite is false until initialized and listens to its children only until it
//   has been satisfied once, repeatable or not.
// - TrueCondition always holds and never raises by itself.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "economy/tokens/Tokens.h"
#include "engine/core/Event.h"
#include "engine/core/Trackable.h"
#include "engine/di/Resolver.h"
#include "engine/serialization/Archive.h"

namespace presentation {

class Condition : public virtual engine::Trackable {
 public:
  Condition() = default;
  // A copy would copy the subscribers; CopyInstance is the way to an independent one.
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  engine::Event<Condition&> OnSatisfied;

  virtual bool IsSatisfying() const = 0;
  virtual void Initialize();
  virtual void Satisfy();
  // Satisfy, when the condition holds and is active.
  virtual void CheckSatisfying();
  virtual void SetActive(bool value);
  // A fresh condition of the same class with the same flags and settings.
  virtual std::shared_ptr<Condition> CopyInstance() const = 0;
  // Takes over from `definition` (the condition this one was copied from, of the same
  // shape) the references that saves do not keep.
  virtual void RestoreReferences(const Condition& definition);

  bool WasSatisfied() const { return _wasSatisfied; }
  bool IsActive() const { return _isActive; }

  void Serialize(engine::Archive& archive) override;

  bool _isRepeatable = false;

 protected:
  void CopyFlagsTo(Condition& copy) const;

  bool _wasSatisfied = false;
  bool _isActive = false;
};

using ConditionPtr = std::shared_ptr<Condition>;

// Compares a current value with the configured one. T is bool or an integer (false
// orders before true).
template <class T>
class ValueCondition : public Condition {
  static_assert(std::is_arithmetic_v<T>, "value conditions compare bools and numbers");

 public:
  T SatisfyingValue() const { return _satisfyingValue; }
  // Only while active: stores the value, then checks.
  virtual void SetCurrentValue(T value) {
    if (!_isActive) return;
    _currentValue = value;
    CheckSatisfying();
  }
  virtual T GetCurrentValue() const { return _currentValue; }

  void Serialize(engine::Archive& archive) override {
    Condition::Serialize(archive);
    archive.Field("_satisfyingValue", _satisfyingValue);
    archive.Field("_currentValue", _currentValue);
  }

  T _satisfyingValue{};
  T _currentValue{};

 protected:
  // current.CompareTo(satisfying)
  int Compare() const {
    const T current = GetCurrentValue();
    return current < _satisfyingValue ? -1 : (_satisfyingValue < current ? 1 : 0);
  }
};

template <class T>
class BiggerCondition : public ValueCondition<T> {
 public:
  bool IsSatisfying() const override { return this->Compare() > 0; }
};
template <class T>
class BiggerOrEqualCondition : public ValueCondition<T> {
 public:
  bool IsSatisfying() const override { return this->Compare() >= 0; }
};
template <class T>
class EqualCondition : public ValueCondition<T> {
 public:
  bool IsSatisfying() const override { return this->Compare() == 0; }
};
template <class T>
class NotEqualCondition : public ValueCondition<T> {
 public:
  bool IsSatisfying() const override { return this->Compare() != 0; }
};
template <class T>
class SmallerCondition : public ValueCondition<T> {
 public:
  bool IsSatisfying() const override { return this->Compare() < 0; }
};
template <class T>
class SmallerOrEqualCondition : public ValueCondition<T> {
 public:
  bool IsSatisfying() const override { return this->Compare() <= 0; }
};

// What AndCondition and OrCondition share; they differ only in IsSatisfying.
class CompositeCondition : public Condition {
 public:
  // Injects every child in list order, so that children get their own services.
  void Construct(engine::di::IObjectResolver& resolver);

  void AddCondition(ConditionPtr condition) { _conditions.push_back(std::move(condition)); }
  void RemoveCondition(const ConditionPtr& condition);
  const std::vector<ConditionPtr>& Conditions() const { return _conditions; }

  void Initialize() override;
  void Satisfy() override;
  void SetActive(bool value) override;
  void RestoreReferences(const Condition& definition) override;

  void Serialize(engine::Archive& archive) override;

  std::vector<ConditionPtr> _conditions;

 protected:
  template <class C>
  std::shared_ptr<Condition> CopyComposite() const {
    auto copy = std::make_shared<C>();
    CopyFlagsTo(*copy);
    copy->_initialized = _initialized;
    for (const auto& child : _conditions) copy->_conditions.push_back(child ? child->CopyInstance() : nullptr);
    return copy;
  }

  bool _initialized = false;

 private:
  void HandleChildSatisfied(Condition& child);
};

class AndCondition final : public CompositeCondition {
 public:
  AndCondition() = default;
  explicit AndCondition(std::vector<ConditionPtr> conditions) {
    for (auto& c : conditions) AddCondition(std::move(c));
  }

  // Every child holds (true for none), once initialized.
  bool IsSatisfying() const override;
  std::shared_ptr<Condition> CopyInstance() const override { return CopyComposite<AndCondition>(); }
};

class OrCondition final : public CompositeCondition {
 public:
  OrCondition() = default;
  explicit OrCondition(std::vector<ConditionPtr> conditions) {
    for (auto& c : conditions) AddCondition(std::move(c));
  }

  // At least one child holds (false for none), once initialized.
  bool IsSatisfying() const override;
  std::shared_ptr<Condition> CopyInstance() const override { return CopyComposite<OrCondition>(); }
};

class TrueCondition final : public Condition {
 public:
  bool IsSatisfying() const override { return true; }
  // The flags are those of a new one.
  std::shared_ptr<Condition> CopyInstance() const override { return std::make_shared<TrueCondition>(); }
};

// Satisfied by the registrations of a quest-completion token: counts their amounts.
class QuestCompletedCondition : public BiggerOrEqualCondition<int> {
 public:
  QuestCompletedCondition() { _satisfyingValue = 1; }
  explicit QuestCompletedCondition(std::string questTokenId) : QuestCompletedCondition() {
    _questTokenId = std::move(questTokenId);
  }

  void Construct(std::shared_ptr<economy::TokensManager> tokensManager);

  void Initialize() override;
  void Satisfy() override;
  // The flags and the token id; the values are those of a new one.
  std::shared_ptr<Condition> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

  std::string _questTokenId;

 private:
  void HandleTokenRegistered(const std::string& id, int amount);

  std::shared_ptr<economy::TokensManager> _tokensManager;
};

}  // namespace presentation
