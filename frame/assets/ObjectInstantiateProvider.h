#pragma once
// Clones objects that contracts hold directly, pooling the pooled copies by the
// source object's instance id. A copy is made at once; no progress is reported.
// Revoking a contract whose copies are not pooled destroys them without counting.
#include "frame/assets/InstantiatingProvider.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace frame {

class ObjectInstantiateProvider : public InstantiatingProvider<fundamentals::ObjectInstantiateContract<>> {
  using Contract = fundamentals::ObjectInstantiateContract<>;

 protected:
  // Ends with std::invalid_argument when the contract holds no object.
  engine::Task<engine::Ref<engine::Trackable>> InstantiateAsset(engine::Ref<Contract> contract,
                                                                engine::Ref<engine::Transform> container,
                                                                ProgressCallback progress, AssetClass asked) override;

  std::string PoolKey(const Contract& contract) const override;
  int Count(const Contract& contract) const override { return contract.ObjectsCount(); }
  void SetCount(Contract& contract, int value) const override { contract.SetObjectsCount(value); }
  void DestroyObject(const Contract&, engine::GameObject& object) const override { engine::Object::Destroy(&object); }
  void ReleaseUnpooled(Contract& contract) override;
};

}  // namespace frame
