#pragma once
// Loads addressed assets and caches each on its contract until the contract is
// revoked. Requests for an asset whose load is running share that load; a failed
// load fails every later request for its asset until a contract of it is revoked.
#include <map>
#include <string>

#include "engine/async/Operation.h"
#include "engine/scene/Object.h"
#include "frame/assets/IAssetsProvider.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace frame {

class AddressableLoadProvider : public AssetsProvider<fundamentals::AddressableLoadContract<>> {
 public:
  // `container` is not used.
  engine::Task<engine::Ref<engine::Trackable>> ProvideAsset(ContractRef contract,
                                                            engine::Ref<engine::Transform> container,
                                                            ProgressCallback progress, AssetClass asked) override;
  void ReleaseAsset(ContractRef contract) override;

 private:
  std::map<std::string, engine::AsyncOperation<engine::Ref<engine::Object>>> _assetsOperationHandles;
};

}  // namespace frame
