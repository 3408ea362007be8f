/*
 * Implements how item attributes change, notify, copy and serialize. Setters store the new value
 * before raising events, so a listener reading the attribute already sees it. The item id
 * attribute copies its value through its own setter, whereas the category and marker classes carry
 * no data and copy as fresh objects.
 */
#include "economy/items/ItemAttributes.h"

#include "engine/core/Random.h"
#include "engine/serialization/Archive.h"

namespace economy {

UniqueIdAttribute::UniqueIdAttribute() : StringAttribute(engine::Random::NewGuid()) {}

void UniqueIdAttribute::GenerateGUID() { SetValue(engine::Random::NewGuid()); }

void ItemAttribute::SetValue(const std::string& value) {
  // Setting an empty text over an empty one still notifies; setting "a" over "a" does not.
  if (!_value.empty() && _value == value) return;
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void ItemAttribute::SetInstance(const fundamentals::IAttribute* other) {
  // Copied first: `other` may be this attribute.
  if (auto* source = dynamic_cast<const ItemAttribute*>(other)) SetValue(std::string(source->Value()));
}

std::shared_ptr<fundamentals::IAttribute> ItemAttribute::CopyInstance() const {
  auto copy = std::make_shared<ItemAttribute>();
  copy->SetInstance(this);
  return copy;
}

void ItemAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

std::shared_ptr<fundamentals::IAttribute> CurrencyTypeAttribute::CopyInstance() const {
  return std::make_shared<CurrencyTypeAttribute>();
}

std::shared_ptr<fundamentals::IAttribute> ResourceTypeAttribute::CopyInstance() const {
  return std::make_shared<ResourceTypeAttribute>();
}

void RequiredItemAttribute::SetValue(std::shared_ptr<ItemParameters> value) {
  _value = std::move(value);
  OnChanged.Raise(*this);
}

void RequiredItemAttribute::SetInstance(const fundamentals::IAttribute* other) {
  // The shared pointer is copied into the parameter before `_value` is assigned, so passing this
  // very attribute keeps its record. Both attributes then share one record.
  if (auto* source = dynamic_cast<const RequiredItemAttribute*>(other)) SetValue(source->Value());
}

std::shared_ptr<fundamentals::IAttribute> RequiredItemAttribute::CopyInstance() const {
  return std::make_shared<RequiredItemAttribute>();
}

void RequiredItemAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

std::shared_ptr<fundamentals::IAttribute> NewItemAttribute::CopyInstance() const {
  return std::make_shared<NewItemAttribute>();
}

}  // namespace economy
