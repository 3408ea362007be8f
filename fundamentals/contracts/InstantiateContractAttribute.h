#pragma once
// Attributes that carry an instantiate contract inside an attributable (the model of
// an item, the visitors of a vehicle, the object of a customization option).
//
// Promises: UpdateValue stores another contract object and raises OnChanged once;
// the contract already held changes nothing. A copy shares the contract object.
// Contract attributes equal only themselves (no equality by class).
#include <memory>
#include <utility>

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/attributes/IAttribute.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace fundamentals {

template <class T>
class InstantiateContractAttribute : public IAttribute {
 public:
  using ContractPtr = std::shared_ptr<AddressableInstantiateContract<T>>;

  InstantiateContractAttribute() = default;
  explicit InstantiateContractAttribute(ContractPtr contract) : _contract(std::move(contract)) {}

  const ContractPtr& Contract() const { return _contract; }

  void UpdateValue(const ContractPtr& contract) {
    if (contract == _contract) return;
    _contract = contract;
    OnChanged.Raise(*this);
  }

  std::shared_ptr<IAttribute> GetInstance() override { return IAttribute::GetInstance(); }
  void UpdateInstance(const IAttribute* other) override { SetInstance(other); }

  void Serialize(engine::Archive& archive) override {
    IAttribute::Serialize(archive);
    archive.Field("_contract", _contract);
  }

 protected:
  ContractPtr _contract;
};

class GameObjectContractAttribute : public InstantiateContractAttribute<GameObjectInstance> {
 public:
  using InstantiateContractAttribute::InstantiateContractAttribute;

  void SetInstance(const IAttribute* other) override;
  std::shared_ptr<IAttribute> CopyInstance() const override;
};

}  // namespace fundamentals
