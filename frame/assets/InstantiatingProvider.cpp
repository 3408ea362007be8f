/*
 * Serves contracts by making scene objects and, for poolable contracts, reusing released ones.
 * ProvideAsset picks the path: GetAsset searches the pool under the contract's key and falls back
 * to InstantiateAsset, which the derived class supplies, while an unpooled contract goes straight
 * there. Track counts a new object and subscribes to its release, which leads back to
 * OnReleasedAssetInstanceHandler. ReleaseAsset empties the pool and queues a contract that still
 * has instances out, and the handler reads that queue to decide between pooling and destroying.
 * The pools and the queue share the same key, but the count is kept on each contract.
 */
#include "frame/assets/InstantiatingProvider.h"

#include <algorithm>

#include "engine/async/Wait.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace frame {

using engine::GameObject;
using engine::Ref;
using engine::Trackable;
using engine::Transform;
using fundamentals::IAssetInstance;

namespace {

// Alive and not about to be destroyed at the end of the frame.
bool IsUsable(const Ref<IAssetInstance>& instance) {
  IAssetInstance* live = instance.Get();
  if (!live) return false;
  // An instance with no game object behind it counts as usable; GetAsset then skips the
  // reparenting and activation.
  GameObject* object = live->AssetObject();
  return !object || !object->IsDestroyRequested();
}

}  // namespace

template <class TContract>
void InstantiatingProvider<TContract>::Construct(engine::di::IObjectResolver& resolver) {
  _objectResolver = Ref<engine::di::IObjectResolver>(&resolver);
}

template <class TContract>
engine::Task<Ref<Trackable>> InstantiatingProvider<TContract>::ProvideAsset(ContractRef contract,
                                                                            Ref<Transform> container,
                                                                            ProgressCallback progress,
                                                                            AssetClass asked) {
  auto* typed = dynamic_cast<TContract*>(contract.Get());
  // A null contract, or one of another class, ends in an empty Ref and not in an exception.
  if (!typed) co_return Ref<Trackable>();
  Ref<TContract> served(typed);
  engine::Task<Ref<Trackable>> pending =
      typed->IsPoolable() ? GetAsset(served, std::move(container), std::move(progress), asked)
                          : InstantiateAsset(served, std::move(container), std::move(progress), asked);
  co_return co_await pending;
}

template <class TContract>
engine::Task<Ref<Trackable>> InstantiatingProvider<TContract>::GetAsset(Ref<TContract> contract,
                                                                        Ref<Transform> container,
                                                                        ProgressCallback progress, AssetClass asked) {
  const std::string key = PoolKey(*contract);
  // Indexing creates the pool entry on the first request. The release handler and ReleaseAsset
  // both return early when the key has no entry, so this must happen before an instance can come
  // back.
  std::vector<Ref<IAssetInstance>>& free = _assetsInstances[key];
  while (!free.empty()) {
    Ref<IAssetInstance> instance = free.front();
    if (!IsUsable(instance)) {
      // Destroyed while in the pool (e.g. with its scene): given up.
      free.erase(free.begin());
      // The lost instance was still counted, so it is given up here; otherwise a later revocation
      // would wait for an object that can never return.
      SetCount(*contract, Count(*contract) - 1);
      continue;
    }
    // Free instances are not subscribed. Without subscribing again, the next release of this one
    // would not reach the pool.
    instance->OnReleased.template Subscribe<&InstantiatingProvider::OnReleasedAssetInstanceHandler>(this);
    if (GameObject* object = instance->AssetObject()) {
      object->GetTransform().SetParent(ParentFor(*contract, container), false);
      object->SetActive(true);
    }
    // The instance stayed listed while it was reparented and activated, so it is looked up again
    // by identity in case the list changed meanwhile; removing the front blindly could drop a
    // different instance.
    std::vector<Ref<IAssetInstance>>& pool = _assetsInstances[key];
    auto taken = std::find_if(pool.begin(), pool.end(), [&](const auto& r) { return r.Get() == instance.Get(); });
    if (taken != pool.end()) pool.erase(taken);
    co_return Ref<Trackable>(asked.cast(instance.Get()));
  }
  engine::Task<Ref<Trackable>> pending =
      InstantiateAsset(std::move(contract), std::move(container), std::move(progress), asked);
  co_return co_await pending;
}

template <class TContract>
void InstantiatingProvider<TContract>::Track(TContract& contract, GameObject& object, IAssetInstance* instance) {
  SetCount(contract, Count(contract) + 1);
  if (instance) {
    // The key travels on the instance, because the release handler receives only the instance and
    // has to find its pool from it.
    instance->SetAssetGUID(PoolKey(contract));
    instance->OnReleased.template Subscribe<&InstantiatingProvider::OnReleasedAssetInstanceHandler>(this);
    return;
  }
  // FindObjects also drops an entry left by a dead contract at this address, so the new record
  // below starts with an empty list.
  ContractObjects* recorded = FindObjects(contract);
  if (!recorded) {
    recorded = &_assetsObjects[&contract];
    recorded->contract = Ref<TContract>(&contract);
  }
  recorded->objects.emplace_back(&object);
}

template <class TContract>
void InstantiatingProvider<TContract>::OnReleasedAssetInstanceHandler(IAssetInstance& instance) {
  const std::string key = instance.AssetGUID();
  auto pool = _assetsInstances.find(key);
  if (pool == _assetsInstances.end()) return;

  auto waiting = _assetsContractsReleaseQueue.find(key);
  if (waiting != _assetsContractsReleaseQueue.end()) {
    std::vector<Ref<TContract>>& contracts = waiting->second;
    // Contracts that died while waiting can no longer be counted down. If none is left, the queue
    // entry goes and the instance is pooled as usual.
    std::erase_if(contracts, [](const Ref<TContract>& c) { return !c; });
    if (!contracts.empty()) {
      TContract& contract = *contracts.front();
      SetCount(contract, Count(contract) - 1);
      // A second release of an instance on its way out must not count again.
      instance.OnReleased.template Unsubscribe<&InstantiatingProvider::OnReleasedAssetInstanceHandler>(this);
      if (GameObject* object = instance.AssetObject()) DestroyObject(contract, *object);
      // The contract keeps its place in the queue until its last instance is back; only then is it
      // removed, and the key with it once no other contract waits.
      if (Count(contract) > 0) return;
      contracts.erase(contracts.begin());
      if (contracts.empty()) _assetsContractsReleaseQueue.erase(waiting);
      return;
    }
    _assetsContractsReleaseQueue.erase(waiting);
  }

  std::vector<Ref<IAssetInstance>>& free = pool->second;
  auto same = [&](const Ref<IAssetInstance>& r) { return r.Get() == &instance; };
  // An instance already in the pool is not added twice, since two requests could then receive the
  // same object.
  if (std::any_of(free.begin(), free.end(), same)) return;
  instance.OnReleased.template Unsubscribe<&InstantiatingProvider::OnReleasedAssetInstanceHandler>(this);
  if (GameObject* object = instance.AssetObject()) object->SetActive(false);
  free.emplace_back(&instance);
}

template <class TContract>
void InstantiatingProvider<TContract>::ReleaseAsset(ContractRef contractRef) {
  auto* contract = dynamic_cast<TContract*>(contractRef.Get());
  if (!contract) return;
  if (!contract->IsPoolable()) {
    ReleaseUnpooled(*contract);
    return;
  }
  // With three made and one free, the loop destroys the free one and leaves a count of 2, so the
  // contract is queued. The next two releases bring the count to 1 and then 0, and the second
  // takes it off the queue.
  const int made = Count(*contract);
  const std::string key = PoolKey(*contract);
  auto pool = _assetsInstances.find(key);
  if (pool == _assetsInstances.end()) return;
  std::vector<Ref<IAssetInstance>>& free = pool->second;
  // Contracts with the same key share a pool, so the starting count limits how many free instances
  // this one may destroy.
  for (int i = 0; i < made && !free.empty(); ++i) {
    Ref<IAssetInstance> instance = free.front();
    free.erase(free.begin());
    SetCount(*contract, Count(*contract) - 1);
    // An instance that is already gone has nothing to destroy, yet its count was given up above.
    if (IAssetInstance* live = instance.Get())
      if (GameObject* object = live->AssetObject()) DestroyObject(*contract, *object);
  }
  if (Count(*contract) == 0) return;
  // Instances are still out: each is destroyed when it comes back.
  std::vector<Ref<TContract>>& waiting = _assetsContractsReleaseQueue[key];
  auto same = [&](const Ref<TContract>& r) { return r.Get() == contract; };
  // Revoking the same contract again while it waits does not queue it twice.
  if (std::none_of(waiting.begin(), waiting.end(), same)) waiting.emplace_back(contract);
}

template <class TContract>
Transform* InstantiatingProvider<TContract>::ParentFor(const TContract& contract,
                                                      const Ref<Transform>& container) const {
  if (Transform* given = container.Get()) return given;
  return contract.AssetContainer().Get();
}

template <class TContract>
engine::InstanceInjector InstantiatingProvider<TContract>::Injector() {
  // The callback holds a Ref to the provider and reads the resolver only when it runs. It does
  // nothing if either is gone by then, and it picks up a resolver given after the callback was
  // made.
  Ref<InstantiatingProvider> self(this);
  return [self](GameObject& root) {
    InstantiatingProvider* provider = self.Get();
    if (!provider) return;
    if (engine::di::IObjectResolver* resolver = provider->_objectResolver.Get()) resolver->InjectGameObject(root);
  };
}

template <class TContract>
typename InstantiatingProvider<TContract>::ContractObjects* InstantiatingProvider<TContract>::FindObjects(
    const TContract& contract) {
  auto found = _assetsObjects.find(&contract);
  if (found == _assetsObjects.end()) return nullptr;
  if (found->second.contract.Get() != &contract) {
    // A dead contract's entry at an address now reused.
    _assetsObjects.erase(found);
    return nullptr;
  }
  return &found->second;
}

// The member definitions live in this file, so a further contract class needs its own line here,
// matched by an extern declaration in the header.
template class InstantiatingProvider<fundamentals::AddressableInstantiateContract<>>;
template class InstantiatingProvider<fundamentals::ObjectInstantiateContract<>>;

}  // namespace frame
