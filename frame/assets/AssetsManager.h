#pragma once
// The face of the asset pipeline for the game: obtains assets by contract and keeps
// the contracts a level used, to release them together at the level change.
//
// Promises: EnqueueContract keeps each contract once (by identity), in the order first
// queued; RevokeQueuedContracts revokes them in that order and empties the queue.
// Contracts destroyed meanwhile are skipped.
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "frame/assets/IAssetsService.h"

namespace frame {

class AssetsManager : public virtual engine::Trackable {
 public:
  void Construct(std::shared_ptr<IAssetsService> assetsService);

  // The asset as a T, or an empty Ref; the contract's own default parent applies.
  template <class T>
  engine::Task<engine::Ref<T>> GetAsset(ContractRef contract) {
    return GetAsset<T>(std::move(contract), engine::Ref<engine::Transform>());
  }
  template <class T>
  engine::Task<engine::Ref<T>> GetAsset(ContractRef contract, engine::Ref<engine::Transform> container) {
    if (!_assetsService) throw std::logic_error("AssetsManager: no assets service");
    engine::Task<engine::Ref<T>> pending = _assetsService->GetAsset<T>(std::move(contract), std::move(container));
    co_return co_await pending;
  }

  void RevokeAsset(ContractRef contract);
  void EnqueueContract(ContractRef contract);
  void RevokeQueuedContracts();

 private:
  std::shared_ptr<IAssetsService> _assetsService;
  std::vector<ContractRef> _assetsToRevoke;
};

}  // namespace frame
