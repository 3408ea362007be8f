#pragma once
// Instantiates addressed object templates, pooling the pooled instances by asset id.
// A new object is made on a later frame; until then the request reports the download
// share to its progress callback once per frame. When the contract is destroyed
// meanwhile, the new object is destroyed as well and the request fails
// (MissingReferenceError).
#include "frame/assets/InstantiatingProvider.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace frame {

class AddressableInstantiateProvider : public InstantiatingProvider<fundamentals::AddressableInstantiateContract<>> {
  using Contract = fundamentals::AddressableInstantiateContract<>;

 protected:
  engine::Task<engine::Ref<engine::Trackable>> InstantiateAsset(engine::Ref<Contract> contract,
                                                                engine::Ref<engine::Transform> container,
                                                                ProgressCallback progress, AssetClass asked) override;

  std::string PoolKey(const Contract& contract) const override { return contract.AssetReference().AssetGUID(); }
  int Count(const Contract& contract) const override { return contract.ReferencesCount(); }
  void SetCount(Contract& contract, int value) const override { contract.SetReferencesCount(value); }
  void DestroyObject(const Contract& contract, engine::GameObject& object) const override {
    contract.AssetReference().ReleaseInstance(&object);
  }
  void ReleaseUnpooled(Contract& contract) override;
};

}  // namespace frame
