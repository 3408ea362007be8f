/*
 * Holds an integer that SetValue clamps to its bounds and announces; changes by an amount are
 * first summed without overflow. CapacityAttribute merges the bounds too, ahead of the value.
 */
#include "fundamentals/attributes/IntAttribute.h"

#include <algorithm>
#include <limits>

#include "engine/serialization/Archive.h"

namespace fundamentals {

// Adding in 64 bits keeps the sum of two int values exact until it is clamped: 2147483647 + 1
// gives 2147483647.
int ClampedSum(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min();
  constexpr std::int64_t hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(a + b, lo, hi));
}

void IntAttribute::SetValue(int value) {
  // Compares the requested value before clamping: at 10 with a maximum of 10, setting 15 stores 10
  // again and still raises both events.
  if (value == _value) return;
  if (value < _minValue) value = _minValue;
  if (value > _maxValue) value = _maxValue;
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void IntAttribute::IncreaseValue(int amount) { SetValue(ClampedSum(_value, amount)); }

// Widened before negating, because the lowest int has no positive counterpart in int.
void IntAttribute::DecreaseValue(int amount) { SetValue(ClampedSum(_value, -static_cast<std::int64_t>(amount))); }

void IntAttribute::SetInstance(const IAttribute* other) {
  if (auto* source = dynamic_cast<const IntAttribute*>(other)) SetValue(source->Value());
}

void IntAttribute::UpdateInstance(const IAttribute* other) {
  if (auto* source = dynamic_cast<const IntAttribute*>(other)) SetValue(ClampedSum(_value, source->Value()));
}

std::shared_ptr<IAttribute> IntAttribute::CopyInstance() const {
  return std::make_shared<IntAttribute>(_value, _minValue, _maxValue);
}

void IntAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
  archive.Field("_minValue", _minValue);
  archive.Field("_maxValue", _maxValue);
}

void CapacityAttribute::SetInstance(const IAttribute* other) {
  auto* source = dynamic_cast<const CapacityAttribute*>(other);
  if (!source) return;
  // The bounds come first because SetValue clamps to them: with an old maximum of 5, a source
  // value of 8 would otherwise be stored as 5.
  _minValue = source->MinValue();
  _maxValue = source->MaxValue();
  SetValue(source->Value());
}

void CapacityAttribute::UpdateInstance(const IAttribute* other) {
  auto* source = dynamic_cast<const CapacityAttribute*>(other);
  if (!source) return;
  // Read first: `other` may be this attribute.
  const int value = source->Value();
  const int minValue = source->MinValue();
  const int maxValue = source->MaxValue();
  _minValue = ClampedSum(_minValue, minValue);
  _maxValue = ClampedSum(_maxValue, maxValue);
  // Updating 8 in 0 to 10 with 5 in 0 to 10 gives 13 in 0 to 20; the old maximum would have cut it
  // to 10.
  SetValue(ClampedSum(_value, value));
}

std::shared_ptr<IAttribute> CapacityAttribute::CopyInstance() const {
  auto copy = std::make_shared<CapacityAttribute>();
  copy->SetInstance(this);
  return copy;
}

}  // namespace fundamentals
