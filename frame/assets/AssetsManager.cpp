/*
 * Passes asset releases on to the service and collects contracts so that they can be revoked
 * together.
 */
#include "frame/assets/AssetsManager.h"

#include <algorithm>

namespace frame {

void AssetsManager::Construct(std::shared_ptr<IAssetsService> assetsService) {
  _assetsService = std::move(assetsService);
}

void AssetsManager::RevokeAsset(ContractRef contract) {
  if (_assetsService) _assetsService->RevokeAsset(std::move(contract));
}

void AssetsManager::EnqueueContract(ContractRef contract) {
  if (!contract) return;
  auto same = [&](const ContractRef& queued) { return queued.Get() == contract.Get(); };
  if (std::none_of(_assetsToRevoke.begin(), _assetsToRevoke.end(), same)) _assetsToRevoke.push_back(contract);
}

void AssetsManager::RevokeQueuedContracts() {
  // The queue is moved out first, so a contract queued during a revocation waits for the next call
  // and cannot disturb this loop.
  std::vector<ContractRef> queued = std::move(_assetsToRevoke);
  _assetsToRevoke.clear();
  for (ContractRef& contract : queued)
    if (contract) RevokeAsset(contract);
}

}  // namespace frame
