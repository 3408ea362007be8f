/*
 * Obtains a loading screen, hands it the batch's operations and tidies up once they end or one
 * fails. When no screen comes back, Load runs the operations itself. Both outcomes meet in one
 * closing sequence after the try block, which releases the screen, clears the loading flag and
 * then raises the event.
 */
#include "frame/loading/LoadingManager.h"

#include <deque>
#include <exception>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"

namespace frame {

void LoadingManager::Construct(
    engine::di::Named<"loadingScreenContract", std::shared_ptr<LoadingScreenContract>> loadingScreenContract,
    std::shared_ptr<AssetsManager> assetManager) {
  _loadingScreenContract = loadingScreenContract.Value();
  _assetManager = std::move(assetManager);
}

engine::Task<engine::Ref<ILoadingScreen>> LoadingManager::ObtainScreen() {
  if (!_loadingScreenContract || !_assetManager) {
    engine::Log::Warning("LoadingManager: no loading screen to show; loading without it");
    co_return engine::Ref<ILoadingScreen>();
  }
  try {
    engine::Task<engine::Ref<ILoadingScreen>> pending =
        _assetManager->GetAsset<ILoadingScreen>(ContractRef(_loadingScreenContract));
    co_return co_await pending;
  } catch (const std::exception& e) {
    // Not rethrown: the empty Ref returned below lets the batch run without a screen.
    engine::Log::Error("LoadingManager: the loading screen could not be obtained: {}", e.what());
  }
  co_return engine::Ref<ILoadingScreen>();
}

engine::Task<bool> LoadingManager::Load(bool showLoadingScreen, LoadingBatch operations) {
  _isLoading = true;
  // Kept apart from _screen, which an overlapping batch could overwrite.
  engine::Ref<ILoadingScreen> screen;
  if (showLoadingScreen) {
    engine::Task<engine::Ref<ILoadingScreen>> obtaining = ObtainScreen();
    screen = co_await obtaining;
    _screen = screen;
  }
  bool completed = true;
  try {
    if (screen) {
      std::deque<std::shared_ptr<ILoadingOperation>> queue;
      // Null entries are skipped here and in the loop without a screen.
      for (const std::shared_ptr<ILoadingOperation>& operation : operations)
        if (operation) queue.push_back(operation);
      engine::Task<void> running = screen->Load(std::move(queue));
      co_await running;
    } else {
      for (const std::shared_ptr<ILoadingOperation>& operation : operations) {
        if (!operation) continue;
        engine::Task<bool> step = operation->Load({});
        // The answer is not read: an operation signals failure by throwing, which leaves the loop
        // for the handler below.
        co_await step;
        co_await engine::NextFrame();
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Error("Loading failed: {}", e.what());
    completed = false;
  }
  if (screen) screen->Release();
  _screen.Reset();
  _isLoading = false;
  // The flag is already cleared here, so a handler that asks IsLoading() gets false.
  OnLoadingComplate.Raise();
  co_return completed;
}

}  // namespace frame
