#include "frame/loading/LoadingOperations.h"

#include <vector>

#include "engine/async/Wait.h"
#include "engine/runtime/World.h"

namespace frame {
namespace {

// The coroutines take copies, not the operation, so that a dropped operation cannot
// leave a running load pointing at freed memory.
std::vector<LevelLoadingParameters> RecordsOf(const engine::Ref<LevelData>& level) {
  return level ? level->LoadingParameters() : std::vector<LevelLoadingParameters>{};
}

engine::Task<bool> LoadScenes(std::vector<LevelLoadingParameters> records, ProgressReceiver onProgress) {
  onProgress(0.15f);
  const std::size_t count = records.size();
  for (std::size_t i = 0; i < count; ++i) {
    const LevelLoadingParameters& record = records[i];
    engine::AsyncOperation<engine::Ref<engine::Scene>> loading =
        record.AssetReference().LoadSceneAsync(record.LoadSceneMode(), true, 100);
    // Awaiting a pending load resumes in the frame after the one it completed in: that
    // is the one frame to wait. Only a load already done needs it still.
    const bool doneAlready = loading.IsDone();
    engine::Ref<engine::Scene> scene = co_await loading;
    if (doneAlready) co_await engine::NextFrame();
    if (record.IsActive() && scene) engine::World::Current().SetActiveScene(*scene);
    onProgress(0.15f + 0.7f * static_cast<float>(i + 1) / static_cast<float>(count));
  }
  onProgress(1.0f);
  co_return true;
}

engine::Task<bool> UnloadScenes(std::vector<LevelLoadingParameters> records, ProgressReceiver onProgress) {
  onProgress(0.15f);
  for (const LevelLoadingParameters& record : records) {
    if (!record.IsUnloadable()) continue;
    engine::AsyncOperation<void> unloading = record.AssetReference().UnloadScene();
    co_await unloading;
  }
  onProgress(1.0f);
  co_return true;
}

engine::Task<bool> DelayFrames(int framesCount, ProgressReceiver onProgress) {
  onProgress(0.15f);
  if (framesCount > 0) co_await engine::Frames(framesCount);
  onProgress(1.0f);
  co_return true;
}

engine::Task<bool> FollowSceneLoad(engine::AsyncOperation<engine::Ref<engine::Scene>> loading,
                                   ProgressReceiver onProgress) {
  onProgress(0.5f);
  // Tested once per frame rather than by scaled milliseconds, which stop at time scale 0.
  auto done = [loading] { return loading.IsDone(); };
  if (!loading.IsDone()) co_await engine::Until(done);
  loading.Result();  // rethrows the load's failure
  onProgress(1.0f);
  co_return true;
}

}  // namespace

engine::Task<bool> LevelLoadingOperation::Load(ProgressReceiver onProgress) {
  return LoadScenes(RecordsOf(_levelToLoad), std::move(onProgress));
}

engine::Task<bool> LevelUnloadingOperation::Load(ProgressReceiver onProgress) {
  return UnloadScenes(RecordsOf(_levelToUnload), std::move(onProgress));
}

engine::Task<bool> DelayFramesOperation::Load(ProgressReceiver onProgress) {
  return DelayFrames(_framesCount, std::move(onProgress));
}

engine::Task<bool> SceneLoadingOperation::Load(ProgressReceiver onProgress) {
  return FollowSceneLoad(_loadingOperation, std::move(onProgress));
}

}  // namespace frame
