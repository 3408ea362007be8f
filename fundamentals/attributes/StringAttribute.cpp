/*
 * Stores a text and tells listeners when it is set. SetInstance and CopyInstance both end in
 * SetValue, so its skip rule holds for them too.
 */
#include "fundamentals/attributes/StringAttribute.h"

#include "engine/serialization/Archive.h"

namespace fundamentals {

void StringAttribute::SetValue(const std::string& value) {
  if (!_value.empty() && _value == value) return;
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

// Any attribute derived from StringAttribute is accepted as the source, so an IdAttribute can take
// its text from a NameAttribute.
void StringAttribute::SetInstance(const IAttribute* other) {
  // Copied first: `other` may be this attribute.
  if (auto* source = dynamic_cast<const StringAttribute*>(other)) SetValue(std::string(source->Value()));
}

std::shared_ptr<IAttribute> StringAttribute::CopyInstance() const {
  auto copy = std::make_shared<StringAttribute>();
  copy->SetInstance(this);
  return copy;
}

void StringAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

// Overridden because the inherited version would build a plain StringAttribute and lose the class.
std::shared_ptr<IAttribute> IdAttribute::CopyInstance() const {
  auto copy = std::make_shared<IdAttribute>();
  copy->SetInstance(this);
  return copy;
}

}  // namespace fundamentals
