#pragma once
// The pooled model of one item kind and the attribute that names it on an item
// definition (StaticsTag of an ItemData).
#include <memory>

#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/contracts/InstantiateContractAttribute.h"

namespace economy {

// Goes back to its pool whenever it is disabled (its carrier released, its scene
// object deactivated); a subclass that overrides OnDisable calls this one.
class ItemInstance : public fundamentals::AttributableGameObjectInstance {
 protected:
  void OnDisable() override;
};

// Contract attributes equal only themselves; a copy shares the contract object.
class ItemInstanceContractAttribute : public fundamentals::InstantiateContractAttribute<ItemInstance> {
 public:
  using InstantiateContractAttribute::InstantiateContractAttribute;

  // Takes the contract of another ItemInstanceContractAttribute; ignores the rest.
  void SetInstance(const fundamentals::IAttribute* other) override;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

}  // namespace economy
