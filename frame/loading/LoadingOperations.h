#pragma once
// The loading operations of the level sequence (see ILoadingOperation.h for what they
// all promise).
//
// - LevelLoadingOperation loads the level's scenes in list order, each with its load
//   mode, activated on load, priority 100; in the frame after the one in which a load
//   completes it makes the scene active when its record asks, then reports 0.15 + 0.7 x
//   (scenes done) / (scenes in all). Reports: 0.15 first, 1 last.
// - LevelUnloadingOperation unloads the scenes of the level's unloadable records, in
//   list order, each through the record that loaded it; the others stay. Reports 0.15
//   first and 1 last.
// - DelayFramesOperation completes `framesCount` frame updates after it starts
//   (none for 0 or less). Reports 0.15 at once and 1 at the end.
// - SceneLoadingOperation follows a scene load started elsewhere, testing it once per
//   frame. Reports 0.5 first and 1 last.
// An empty level gives an operation that only reports.
#include <string>

#include "engine/assets/Addressables.h"
#include "frame/levels/LevelData.h"
#include "frame/loading/ILoadingOperation.h"

namespace frame {

class LevelLoadingOperation : public ILoadingOperation {
 public:
  explicit LevelLoadingOperation(engine::Ref<LevelData> levelToLoad) : _levelToLoad(std::move(levelToLoad)) {}
  const std::string& Description() const override { return _description; }
  engine::Task<bool> Load(ProgressReceiver onProgress) override;

 private:
  engine::Ref<LevelData> _levelToLoad;
  std::string _description = "Loading level...";
};

class LevelUnloadingOperation : public ILoadingOperation {
 public:
  explicit LevelUnloadingOperation(engine::Ref<LevelData> levelToUnload) : _levelToUnload(std::move(levelToUnload)) {}
  const std::string& Description() const override { return _description; }
  engine::Task<bool> Load(ProgressReceiver onProgress) override;

 private:
  engine::Ref<LevelData> _levelToUnload;
  std::string _description = "Unloading level...";
};

class DelayFramesOperation : public ILoadingOperation {
 public:
  explicit DelayFramesOperation(int framesCount) : _framesCount(framesCount) {}
  const std::string& Description() const override { return _description; }
  engine::Task<bool> Load(ProgressReceiver onProgress) override;

 private:
  int _framesCount;
  std::string _description = "Loading...";
};

class SceneLoadingOperation : public ILoadingOperation {
 public:
  SceneLoadingOperation(engine::AsyncOperation<engine::Ref<engine::Scene>> loadingOperation, std::string sceneName)
      : _loadingOperation(std::move(loadingOperation)),
        _sceneName(std::move(sceneName)),
        _description(_sceneName + " loading...") {}
  const std::string& Description() const override { return _description; }
  engine::Task<bool> Load(ProgressReceiver onProgress) override;

 private:
  engine::AsyncOperation<engine::Ref<engine::Scene>> _loadingOperation;
  std::string _sceneName;
  std::string _description;
};

}  // namespace frame
