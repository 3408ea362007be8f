/*
 * Copies a contract attribute by sharing its contract object, not cloning it.
 */
#include "fundamentals/contracts/InstantiateContractAttribute.h"

namespace fundamentals {

// A null source or one of another class changes nothing.
void GameObjectContractAttribute::SetInstance(const IAttribute* other) {
  if (auto* source = dynamic_cast<const GameObjectContractAttribute*>(other)) UpdateValue(source->Contract());
}

std::shared_ptr<IAttribute> GameObjectContractAttribute::CopyInstance() const {
  auto copy = std::make_shared<GameObjectContractAttribute>();
  copy->SetInstance(this);
  return copy;
}

}  // namespace fundamentals
