/*
 * Holds a receiver reference as an attribute and announces its changes. SetInstance goes through
 * SetValue, so taking over another attribute's receiver raises the same events.
 */
#include "gameplay/stations/ItemReceiverAttribute.h"

#include "engine/serialization/Archive.h"

namespace gameplay {

void ItemReceiverAttribute::SetValue(engine::Ref<economy::IItemReceiver> value) {
  // Setting the same receiver again raises nothing.
  if (value == _value) return;
  _value = std::move(value);
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void ItemReceiverAttribute::SetInstance(const fundamentals::IAttribute* other) {
  // Null or an attribute of another type fails the cast and leaves the value alone.
  if (auto* source = dynamic_cast<const ItemReceiverAttribute*>(other)) SetValue(source->Value());
}

std::shared_ptr<fundamentals::IAttribute> ItemReceiverAttribute::CopyInstance() const {
  return std::make_shared<ItemReceiverAttribute>(_value);
}

void ItemReceiverAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

}  // namespace gameplay
