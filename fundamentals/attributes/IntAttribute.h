#pragma once
// Integer attributes. SetValue clamps into [_minValue, _maxValue] (the upper bound
// wins when the bounds cross) and notifies OnChanged then OnValueChanged whenever
// the requested value differs from the stored one, even if clamping stores the same.
// A new attribute has the bounds 0 and 0. Sums are taken wide and clamped to the
// int range first, so they never overflow.
#include <cstdint>

#include "fundamentals/attributes/IAttribute.h"

namespace fundamentals {

class IntAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(IntAttribute)

 public:
  IntAttribute() = default;
  IntAttribute(int value, int minValue, int maxValue) : _value(value), _minValue(minValue), _maxValue(maxValue) {}

  engine::Event<int> OnValueChanged;

  int Value() const { return _value; }
  int MinValue() const { return _minValue; }
  int MaxValue() const { return _maxValue; }

  void SetValue(int value);
  void IncreaseValue(int amount);
  void DecreaseValue(int amount);

  std::shared_ptr<IAttribute> GetInstance() final { return IAttribute::GetInstance(); }
  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute* other) override;
  std::shared_ptr<IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  int _value = 0;
  int _minValue = 0;
  int _maxValue = 0;
};

// The carrying capacity of units and containers: the bounds travel with the value.
class CapacityAttribute : public IntAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(CapacityAttribute)

 public:
  using IntAttribute::IntAttribute;

  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute* other) override;
  std::shared_ptr<IAttribute> CopyInstance() const override;
};

// A level number; its copy is a plain IntAttribute.
class LevelAttribute : public IntAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(LevelAttribute)

 public:
  using IntAttribute::IntAttribute;
};

// a + b taken wide, clamped to the int range.
int ClampedSum(std::int64_t a, std::int64_t b);

}  // namespace fundamentals
