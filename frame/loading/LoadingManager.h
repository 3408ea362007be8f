#pragma once
// Runs a batch of loading operations behind the loading screen.
//
// Promises:
// - Load runs synchronously up to its first wait: IsLoading() is true when it returns
//   and stays true until the batch has ended; then OnLoadingComplate is raised.
// - With the screen asked for, the screen is obtained through the asset manager (its
//   contract is never queued for release at level changes), runs the operations in
//   their order, and is released at the end. Without a screen (none asked for, no
//   contract, or obtaining it failed, which is logged), the operations run one after
//   another, one frame apart.
// - A failing operation ends the batch: the failure is logged at error level, the
//   remaining operations do not run, the screen is released, IsLoading() turns false,
//   OnLoadingComplate is raised and Load completes with false. A batch that ran to
//   its end completes with true.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "frame/assets/AssetsManager.h"
#include "frame/loading/ILoadingScreen.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace frame {

using LoadingScreenContract = fundamentals::AddressableInstantiateContract<ILoadingScreen>;
using LoadingBatch = std::vector<std::shared_ptr<ILoadingOperation>>;

class LoadingManager : public virtual engine::Trackable {
 public:
  engine::Event<> OnLoadingComplate;

  void Construct(
      engine::di::Named<"loadingScreenContract", std::shared_ptr<LoadingScreenContract>> loadingScreenContract,
      std::shared_ptr<AssetsManager> assetManager);

  engine::Task<bool> Load(bool showLoadingScreen, LoadingBatch operations);
  bool IsLoading() const { return _isLoading; }

 private:
  engine::Task<engine::Ref<ILoadingScreen>> ObtainScreen();

  std::shared_ptr<LoadingScreenContract> _loadingScreenContract;
  std::shared_ptr<AssetsManager> _assetManager;
  engine::Ref<ILoadingScreen> _screen;
  bool _isLoading = false;
};

}  // namespace frame
