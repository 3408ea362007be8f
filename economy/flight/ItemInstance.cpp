/*
 * Returns a disabled item model to its pool, and lets a contract attribute adopt the contract
 * object of another one, which is also how copies are made.
 */
#include "economy/flight/ItemInstance.h"

namespace economy {

void ItemInstance::OnDisable() { Release(); }

void ItemInstanceContractAttribute::SetInstance(const fundamentals::IAttribute* other) {
  if (auto* source = dynamic_cast<const ItemInstanceContractAttribute*>(other)) UpdateValue(source->Contract());
}

std::shared_ptr<fundamentals::IAttribute> ItemInstanceContractAttribute::CopyInstance() const {
  auto copy = std::make_shared<ItemInstanceContractAttribute>();
  copy->SetInstance(this);
  return copy;
}

}  // namespace economy
