#pragma once
// An attribute holding a reference to an item receiver (the value-attribute pattern):
// SetValue of the receiver held does nothing, else stores it and raises OnChanged then
// OnValueChanged; SetInstance and UpdateInstance take another one's value; all
// instances are equal. Nothing in the game sets or reads it yet.
#include "economy/containers/IItemsContainer.h"
#include "fundamentals/attributes/Equality.h"
#include "fundamentals/attributes/IAttribute.h"

namespace gameplay {

class ItemReceiverAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ItemReceiverAttribute)

 public:
  ItemReceiverAttribute() = default;
  explicit ItemReceiverAttribute(engine::Ref<economy::IItemReceiver> value) : _value(std::move(value)) {}

  engine::Event<const engine::Ref<economy::IItemReceiver>&> OnValueChanged;

  const engine::Ref<economy::IItemReceiver>& Value() const { return _value; }
  void SetValue(engine::Ref<economy::IItemReceiver> value);

  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute* other) override { SetInstance(other); }
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<economy::IItemReceiver> _value;
};

}  // namespace gameplay
