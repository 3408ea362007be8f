#pragma once
// The front of the asset pipeline: passes each request to the provider that serves
// the contract's class.
#include <utility>

#include "frame/assets/IAssetsProvider.h"

namespace frame {

class IAssetsService : public virtual engine::Trackable {
 public:
  // The asset as `asked`, or an empty Ref when no provider serves the contract. A
  // request without a (live) contract ends with std::invalid_argument.
  virtual engine::Task<engine::Ref<engine::Trackable>> GetAsset(ContractRef contract,
                                                                engine::Ref<engine::Transform> container,
                                                                ProgressCallback progress, AssetClass asked) = 0;
  // Gives back everything obtained through the contract; without a provider, nothing.
  virtual void RevokeAsset(ContractRef contract) = 0;

  template <class T>
  engine::Task<engine::Ref<T>> GetAsset(ContractRef contract, engine::Ref<engine::Transform> container = {},
                                        ProgressCallback progress = {}) {
    engine::Task<engine::Ref<engine::Trackable>> pending =
        GetAsset(std::move(contract), std::move(container), std::move(progress), AssetClass::Of<T>());
    engine::Ref<engine::Trackable> asset = co_await pending;
    co_return asset.template As<T>();
  }
};

}  // namespace frame
