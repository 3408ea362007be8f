/*
 * Loads each asset once per asset id and shares the running or finished operation among the
 * contracts that ask for it. The map holds the operations, while each contract keeps the asset it
 * received; releasing clears both.
 */
#include "frame/assets/AddressableLoadProvider.h"

#include "engine/async/Wait.h"

namespace frame {

using engine::Ref;
using engine::Trackable;
using Contract = fundamentals::AddressableLoadContract<>;

engine::Task<Ref<Trackable>> AddressableLoadProvider::ProvideAsset(ContractRef contractRef, Ref<engine::Transform>,
                                                                   ProgressCallback progress, AssetClass asked) {
  auto* typed = dynamic_cast<Contract*>(contractRef.Get());
  if (!typed) co_return Ref<Trackable>();
  Ref<Contract> contract(typed);
  const std::string key = contract->AssetReference().AssetGUID();

  if (auto recorded = _assetsOperationHandles.find(key); recorded != _assetsOperationHandles.end()) {
    // A copy, because ReleaseAsset may erase the map entry while this request is waiting.
    engine::AsyncOperation<Ref<engine::Object>> operation = recorded->second;
    Ref<engine::Object> asset = co_await operation;
    contract->SetAssetObject(asset);
    co_return Ref<Trackable>(asked.cast(asset.Get()));
  }

  if (!contract->AssetObject()) {
    engine::AsyncOperation<Ref<engine::Object>> operation = contract->AssetReference().LoadAssetAsync();
    // Stored before the first wait, so a request arriving during the load joins it instead of
    // starting another.
    _assetsOperationHandles.emplace(key, operation);
    while (!operation.IsDone()) {
      if (progress) progress(operation.Progress());
      co_await engine::NextFrame();
    }
    Ref<engine::Object> asset = co_await operation;
    contract->SetAssetObject(asset);
    co_return Ref<Trackable>(asked.cast(asset.Get()));
  }

  // Reached when the contract still holds its asset but the operation is gone, as after another
  // contract with the same id was revoked.
  co_return Ref<Trackable>(asked.cast(contract->AssetObject().Get()));
}

void AddressableLoadProvider::ReleaseAsset(ContractRef contractRef) {
  auto* contract = dynamic_cast<Contract*>(contractRef.Get());
  if (!contract) return;
  contract->SetAssetObject({});
  // Forgetting the operation, even a failed one, lets the next request start a new load.
  _assetsOperationHandles.erase(contract->AssetReference().AssetGUID());
  contract->AssetReference().ReleaseAsset();
}

}  // namespace frame
