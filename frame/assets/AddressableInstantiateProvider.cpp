/*
 * Creates copies of an addressed template and gives them back when they are not pooled. Each copy
 * made is passed to Track, and the recorded objects are what ReleaseUnpooled later walks through
 * to lower the contract's count and free the asset.
 */
#include "frame/assets/AddressableInstantiateProvider.h"

#include "engine/async/Wait.h"
#include "engine/core/Log.h"

namespace frame {

engine::Task<engine::Ref<engine::Trackable>> AddressableInstantiateProvider::InstantiateAsset(
    engine::Ref<Contract> contract, engine::Ref<engine::Transform> container, ProgressCallback progress,
    AssetClass asked) {
  engine::AsyncOperation<engine::Ref<engine::GameObject>> operation =
      contract->AssetReference().InstantiateAsync(ParentFor(*contract, container), false, Injector());
  while (!operation.IsDone()) {
    if (progress) progress(operation.Progress());
    co_await engine::NextFrame();
  }
  engine::Ref<engine::GameObject> made = co_await operation;
  if (!made) co_return engine::Ref<engine::Trackable>();
  // The contract may have gone during the waits above, so it is tested again before Track
  // dereferences it.
  if (!contract) {
    // Nothing would count or ever release the copy: it goes, and the request fails.
    engine::Addressables::ReleaseInstance(made.Get());
    throw engine::MissingReferenceError("The contract was destroyed while its instantiation was pending");
  }
  engine::Trackable* component = asked.component(*made);
  // The cast gives null when the component is missing or is no IAssetInstance; the object is still
  // tracked.
  Track(*contract, *made, dynamic_cast<fundamentals::IAssetInstance*>(component));
  co_return engine::Ref<engine::Trackable>(component);
}

void AddressableInstantiateProvider::ReleaseUnpooled(Contract& contract) {
  ContractObjects* recorded = FindObjects(contract);
  if (!recorded) return;
  for (const engine::Ref<engine::GameObject>& object : recorded->objects) {
    // Lowered before the object is looked at, so one that is already destroyed also gives up its
    // reference.
    SetCount(contract, Count(contract) - 1);
    if (engine::GameObject* live = object.Get())
      DestroyObject(contract, *live);
    else
      engine::Log::Error("Asset is Null. Memory leak.");
  }
  if (Count(contract) > 0) {
    engine::Log::Error("Release asset failed.");
    return;
  }
  contract.AssetReference().ReleaseAsset();
  EraseObjects(contract);
}

}  // namespace frame
