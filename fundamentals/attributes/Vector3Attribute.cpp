/*
 * Stores a vector and notifies on each write. Replacing, adding and copying all go through
 * SetValue, while Serialize reaches the field directly and raises nothing.
 */
#include "fundamentals/attributes/Vector3Attribute.h"

#include "engine/serialization/Archive.h"

namespace fundamentals {

void Vector3Attribute::SetValue(const engine::Vector3& value) {
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void Vector3Attribute::SetInstance(const IAttribute* other) {
  if (auto* source = dynamic_cast<const Vector3Attribute*>(other)) SetValue(engine::Vector3(source->Value()));
}

void Vector3Attribute::UpdateInstance(const IAttribute* other) {
  // With (1, 2, 3) stored and (0, 0, 5) given, the new value is (1, 2, 8). A null or foreign
  // attribute adds nothing.
  if (auto* source = dynamic_cast<const Vector3Attribute*>(other)) SetValue(_value + source->Value());
}

std::shared_ptr<IAttribute> Vector3Attribute::CopyInstance() const {
  auto copy = std::make_shared<Vector3Attribute>();
  copy->SetInstance(this);
  return copy;
}

void Vector3Attribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

}  // namespace fundamentals
