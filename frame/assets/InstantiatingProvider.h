#pragma once
// The common part of the two instantiating providers: pools of released instances by
// asset id, the objects made per contract, and the contracts revoked while instances
// were still out.
//
// Promises:
// - A pooled instance (IAssetInstance) is in use (subscribed, active), free (in its
//   pool, inactive, not subscribed) or destroyed. Releasing it pools it, or destroys
//   it when a revoked contract waits for its asset; releasing it again does nothing.
// - A pooled instance destroyed while free is never handed out: it is dropped (and
//   uncounted) and the next one, or a new instance, is taken.
// - New objects are injected through the container before they first awake, once
//   Construct has given the container; before that they are not injected.
// - Reuse reparents under the given parent, else the contract's default one, keeping
//   the local placement, and activates the object. The contract's count does not change.
// - Counts change by one per object made or given up and never go below 0.
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/di/Resolver.h"
#include "frame/assets/IAssetsProvider.h"
#include "fundamentals/attributes/IAssetInstance.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace frame {

template <class TContract>
class InstantiatingProvider : public AssetsProvider<TContract> {
 public:
  void Construct(engine::di::IObjectResolver& resolver);

  engine::Task<engine::Ref<engine::Trackable>> ProvideAsset(ContractRef contract,
                                                            engine::Ref<engine::Transform> container,
                                                            ProgressCallback progress, AssetClass asked) override;
  void ReleaseAsset(ContractRef contract) override;

 protected:
  virtual void OnReleasedAssetInstanceHandler(fundamentals::IAssetInstance& instance);
  // From the pool, else a new instance.
  virtual engine::Task<engine::Ref<engine::Trackable>> GetAsset(engine::Ref<TContract> contract,
                                                                engine::Ref<engine::Transform> container,
                                                                ProgressCallback progress, AssetClass asked);
  virtual engine::Task<engine::Ref<engine::Trackable>> InstantiateAsset(engine::Ref<TContract> contract,
                                                                        engine::Ref<engine::Transform> container,
                                                                        ProgressCallback progress,
                                                                        AssetClass asked) = 0;

  // What differs between the two kinds of contract.
  virtual std::string PoolKey(const TContract& contract) const = 0;
  virtual int Count(const TContract& contract) const = 0;
  virtual void SetCount(TContract& contract, int value) const = 0;
  virtual void DestroyObject(const TContract& contract, engine::GameObject& object) const = 0;
  virtual void ReleaseUnpooled(TContract& contract) = 0;

  // Counts a new object and follows it: a pooled `instance` by its release, any other
  // object in the contract's list.
  void Track(TContract& contract, engine::GameObject& object, fundamentals::IAssetInstance* instance);
  engine::Transform* ParentFor(const TContract& contract, const engine::Ref<engine::Transform>& container) const;
  engine::InstanceInjector Injector();

  struct ContractObjects {
    engine::Ref<TContract> contract;
    std::vector<engine::Ref<engine::GameObject>> objects;
  };
  // The recorded objects of a live contract, or null.
  ContractObjects* FindObjects(const TContract& contract);
  void EraseObjects(const TContract& contract) { _assetsObjects.erase(&contract); }

  std::map<std::string, std::vector<engine::Ref<fundamentals::IAssetInstance>>> _assetsInstances;
  // By the contract's address; the entry's Ref tells a live contract from a dead one.
  std::map<const void*, ContractObjects> _assetsObjects;
  std::map<std::string, std::vector<engine::Ref<TContract>>> _assetsContractsReleaseQueue;
  engine::Ref<engine::di::IObjectResolver> _objectResolver;
};

extern template class InstantiatingProvider<fundamentals::AddressableInstantiateContract<>>;
extern template class InstantiatingProvider<fundamentals::ObjectInstantiateContract<>>;

}  // namespace frame
