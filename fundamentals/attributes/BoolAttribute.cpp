/*
 * Stores a flag and notifies subscribers when it is set; merging and copying both go through
 * SetInstance.
 */
#include "fundamentals/attributes/BoolAttribute.h"

#include "engine/serialization/Archive.h"

namespace fundamentals {

void BoolAttribute::SetValue(bool value) {
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void BoolAttribute::SetInstance(const IAttribute* other) {
  auto* source = dynamic_cast<const BoolAttribute*>(other);
  // The test keeps merging an equal value silent, since SetValue raises both events even for an
  // unchanged value.
  if (source && source->Value() != _value) SetValue(source->Value());
}

std::shared_ptr<IAttribute> BoolAttribute::CopyInstance() const {
  auto copy = std::make_shared<BoolAttribute>();
  copy->SetInstance(this);
  return copy;
}

void BoolAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

}  // namespace fundamentals
