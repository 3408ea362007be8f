#pragma once
// A float value with bounds that are stored but never enforced.
#include "fundamentals/attributes/IAttribute.h"

namespace fundamentals {

class FloatAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(FloatAttribute)

 public:
  FloatAttribute() = default;
  FloatAttribute(float value, float minValue, float maxValue) : _value(value), _minValue(minValue), _maxValue(maxValue) {}

  engine::Event<float> OnValueChanged;

  float Value() const { return _value; }
  float MinValue() const { return _minValue; }
  float MaxValue() const { return _maxValue; }

  // Skipped only when exactly equal; notifies OnChanged then OnValueChanged.
  virtual void SetValue(float value);
  virtual void SetMaxValue(float value) { _maxValue = value; }
  virtual void SetMinValue(float value) { _minValue = value; }
  virtual void IncreaseValue(float amount) { SetValue(_value + amount); }
  virtual void DecreaseValue(float amount) { SetValue(_value - amount); }

  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute* other) override;
  // The value only: the copy's bounds are 0.
  std::shared_ptr<IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  float _value = 0;
  float _minValue = 0;
  float _maxValue = 0;
};

}  // namespace fundamentals
