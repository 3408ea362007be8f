/*
 * Holds a float that merging replaces and updating adds to, both ending in SetValue, which
 * notifies subscribers.
 */
#include "fundamentals/attributes/FloatAttribute.h"

#include "engine/serialization/Archive.h"

namespace fundamentals {

void FloatAttribute::SetValue(float value) {
  if (value == _value) return;
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void FloatAttribute::SetInstance(const IAttribute* other) {
  if (auto* source = dynamic_cast<const FloatAttribute*>(other)) SetValue(source->Value());
}

void FloatAttribute::UpdateInstance(const IAttribute* other) {
  // At 2, an update from an attribute holding 3 gives 5; one holding 0 leaves the value equal, so
  // no event is raised.
  if (auto* source = dynamic_cast<const FloatAttribute*>(other)) IncreaseValue(source->Value());
}

std::shared_ptr<IAttribute> FloatAttribute::CopyInstance() const {
  auto copy = std::make_shared<FloatAttribute>();
  copy->SetInstance(this);
  return copy;
}

void FloatAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  // The fields go to the archive directly, so SetValue and its events are bypassed.
  archive.Field("_value", _value);
  archive.Field("_minValue", _minValue);
  archive.Field("_maxValue", _maxValue);
}

}  // namespace fundamentals
