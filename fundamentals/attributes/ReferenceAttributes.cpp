/*
 * Gives the transform, attributable and collider attributes their write, copy and archive steps. A
 * change enters through SetValue, which leaves early when the reference counts as the same, stores
 * it, and only then raises the two events, so listeners already read the new value. SetInstance
 * feeds SetValue from another attribute of a fitting class, and CopyInstance calls SetInstance on
 * a fresh object.
 */
#include "fundamentals/attributes/ReferenceAttributes.h"

namespace fundamentals {

void TransformAttribute::SetValue(const engine::Ref<engine::Transform>& value) {
  if (value == _value) return;
  _value = value;
  OnValueChanged.Raise(_value);
  OnChanged.Raise(*this);
}

void TransformAttribute::SetInstance(const IAttribute* other) {
  // The cast gives null for a null pointer or an attribute of another class, and then nothing
  // changes. A TopPointAttribute passes, since it derives from this class.
  if (auto* source = dynamic_cast<const TransformAttribute*>(other)) SetValue(engine::Ref<engine::Transform>(source->Value()));
}

std::shared_ptr<IAttribute> TransformAttribute::CopyInstance() const {
  auto copy = std::make_shared<TransformAttribute>();
  copy->SetInstance(this);
  return copy;
}

void TransformAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

void AttributableAttribute::SetValue(const engine::Ref<IAttributable>& value) {
  // Identity, not engine equality: every destroyed reference would "equal" empty.
  if (value.Address() == _value.Address()) return;
  _value = value;
  OnValueChanged.Raise(_value);
  OnChanged.Raise(*this);
}

void AttributableAttribute::SetInstance(const IAttribute* other) {
  if (auto* source = dynamic_cast<const AttributableAttribute*>(other)) SetValue(engine::Ref<IAttributable>(source->Value()));
}

std::shared_ptr<IAttribute> AttributableAttribute::CopyInstance() const {
  auto copy = std::make_shared<AttributableAttribute>();
  copy->SetInstance(this);
  return copy;
}

void AttributableAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

void ColliderAttribute::SetValue(const ColliderRef& value) {
  // Setting the same collider again ends here, so listeners hear about real changes only.
  if (value == _value) return;
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void ColliderAttribute::SetInstance(const IAttribute* other) {
  if (auto* source = dynamic_cast<const ColliderAttribute*>(other)) SetValue(ColliderRef(source->Value()));
}

std::shared_ptr<IAttribute> ColliderAttribute::CopyInstance() const {
  auto copy = std::make_shared<ColliderAttribute>();
  copy->SetInstance(this);
  return copy;
}

void ColliderAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  // The archive works on the field itself, past SetValue, so no event is raised from here.
  archive.Field("_value", _value);
}

}  // namespace fundamentals
