/*
 * Reports the moment a load ends by comparing the manager's state with the one remembered from the
 * last poll. A load that starts and ends between two polls goes unseen.
 */
#include "app/LevelWatch.h"

#include "engine/di/Container.h"
#include "frame/levels/LevelsManager.h"

namespace app {
namespace {

// Takes the first active scene: "Scenes/Level1" gives "Level1". Without one the name is empty.
std::string ActiveSceneName(const frame::LevelData& level) {
  for (const frame::LevelLoadingParameters& scene : level.LoadingParameters()) {
    if (!scene.IsActive()) continue;
    const std::string& key = scene.AssetReference().AssetGUID();
    std::size_t slash = key.find_last_of('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
  }
  return {};
}

}  // namespace

std::optional<ReadyLevel> LevelWatch::Poll(engine::di::Container* container) {
  auto levels = container ? container->TryResolve<frame::LevelsManager>() : nullptr;
  if (!levels) return std::nullopt;
  if (levels->IsChangingLevel()) {
    changing_ = true;
    return std::nullopt;
  }
  // No load was seen since the last answer, so each level is reported once.
  if (!changing_) return std::nullopt;
  changing_ = false;
  ++readyCount_;
  ReadyLevel ready;
  ready.number = levels->CurrentLevel();
  if (engine::Ref<frame::LevelData> data = levels->GetCurrentLevelData()) ready.scene = ActiveSceneName(*data);
  return ready;
}

}  // namespace app
