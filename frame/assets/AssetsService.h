#pragma once
// Chooses the provider of a contract by the contract's class: the provider registered
// for its exact class, else the first provider whose class is a base of it (a contract
// interface does not count as one); the answer is then remembered for that class.
//
// Promises: two providers for the same contract class are a configuration error (the
// constructor throws std::invalid_argument, as it does for a null provider); the
// lookup table only grows.
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "frame/assets/IAssetsService.h"

namespace frame {

class AssetsService : public IAssetsService {
 public:
  explicit AssetsService(const std::vector<std::shared_ptr<IAssetsProvider>>& providers);

  using IAssetsService::GetAsset;
  engine::Task<engine::Ref<engine::Trackable>> GetAsset(ContractRef contract, engine::Ref<engine::Transform> container,
                                                        ProgressCallback progress, AssetClass asked) override;
  void RevokeAsset(ContractRef contract) override;

  // The provider of the contract, or null.
  std::shared_ptr<IAssetsProvider> GetAssetsProvider(const fundamentals::IAssetsContract<>& contract);

 private:
  // In order: the providers' own classes first, then the classes learnt by lookups.
  std::vector<std::pair<std::type_index, std::shared_ptr<IAssetsProvider>>> _assetsProviders;
  std::size_t _ownEntries = 0;
};

}  // namespace frame
