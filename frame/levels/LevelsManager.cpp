#include "frame/levels/LevelsManager.h"

#include <algorithm>
#include <string>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "frame/loading/LoadingOperations.h"
#include "fundamentals/services/Events.h"

namespace frame {
namespace {

std::string PairText(const std::vector<int>& pair) {
  std::string text = "[";
  for (std::size_t i = 0; i < pair.size(); ++i) text += (i ? ", " : "") + std::to_string(pair[i]);
  return text + "]";
}

}  // namespace

void LevelsManager::Construct(engine::di::Named<"levelsConfig", engine::Ref<LevelsConfig>> levelsConfig,
                              std::shared_ptr<SavesManager> savesManager, std::shared_ptr<AssetsManager> assetsManager,
                              std::shared_ptr<LoadingManager> loadingManager,
                              std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  _levelsConfig = levelsConfig.Value();
  _savesManager = std::move(savesManager);
  _assetsManager = std::move(assetsManager);
  _loadingManager = std::move(loadingManager);
  _eventsManager = std::move(eventsManager);
}

void LevelsManager::Initialize() {
  _previousLevel = _currentLevel = _availableLevel = 1;
  if (!_levelsConfig) {
    engine::Log::Error("LevelsManager: no levels config; no level is loaded");
    return;
  }
  RestoreLevels();

  LoadingBatch batch;
  for (const engine::Ref<LevelData>& level : _levelsConfig->BaseLevels())
    batch.push_back(std::make_shared<LevelLoadingOperation>(level));
  batch.push_back(std::make_shared<LevelLoadingOperation>(GetCurrentLevelData()));
  batch.push_back(std::make_shared<DelayFramesOperation>(5));
  _firstLoading = _loadingManager->Load(true, std::move(batch));
}

void LevelsManager::RestoreLevels() {
  const std::vector<int> stored = _savesManager->LoadKeyValue<std::vector<int>, LevelsSavesAlias>(
      _levelsConfig->LevelsDatabaseKey(), _levelsJsonSerializerSettings);
  if (stored.empty()) {
    ProvideLevelsToDatabase();
    return;
  }
  const int first = stored[0];
  const int second = stored.size() > 1 ? stored[1] : first;
  const int current = std::max(1, first);
  const int available = std::max(current, second);
  const bool damaged = stored.size() != 2 || current != first || available != second;
  _previousLevel = _currentLevel = current;
  _availableLevel = available;
  if (damaged) {
    engine::Log::Warning("LevelsManager: the stored level pair {} is damaged; using [{}, {}]", PairText(stored),
                         current, available);
    ProvideLevelsToDatabase();
  }
}

engine::Ref<LevelData> LevelsManager::GetLevelData(int id) const {
  return _levelsConfig ? _levelsConfig->GetLevelData(id) : engine::Ref<LevelData>();
}

int LevelsManager::GetBasicsLevelsCount() const { return _levelsConfig ? _levelsConfig->BasicsLevelsCount() : 0; }

int LevelsManager::GetLoopsLevelsCount() const { return _levelsConfig ? _levelsConfig->LoopsLevelsCount() : 0; }

bool LevelsManager::IncreaseLevel() {
  const int next = _currentLevel + 1;
  if (!GetLevelData(next)) {
    engine::Log::Warning("LevelsManager: level {} has no level data; the level stays {}", next, _currentLevel);
    return false;
  }
  _previousLevel = _currentLevel;
  _currentLevel = next;
  const bool grew = _availableLevel < _currentLevel;
  if (grew) _availableLevel = _currentLevel;
  OnLevelProgressed.Raise();
  if (grew) ProvideLevelsToDatabase();
  return true;
}

engine::Task<bool> LevelsManager::LoadLevel(int number) {
  engine::Ref<LevelData> level = GetLevelData(number);
  if (!level) co_return false;
  engine::Task<bool> change = LoadLevel(level);
  co_return co_await change;
}

engine::Task<bool> LevelsManager::LoadLevel(engine::Ref<LevelData> level) {
  return ChangeLevel(GetPreviousLevelData(), std::move(level));
}

engine::Task<bool> LevelsManager::ReloadLevel() { return ChangeLevel(GetCurrentLevelData(), GetCurrentLevelData()); }

engine::Task<bool> LevelsManager::ChangeLevel(engine::Ref<LevelData> levelToUnload,
                                              engine::Ref<LevelData> levelToLoad) {
  if (!levelToLoad) co_return false;
  LoadingBatch batch;
  batch.push_back(std::make_shared<LevelUnloadingOperation>(std::move(levelToUnload)));
  _eventsManager->Fire<fundamentals::LevelUnloadingEvent>();
  co_await engine::NextFrame();
  _assetsManager->RevokeQueuedContracts();
  batch.push_back(std::make_shared<LevelLoadingOperation>(std::move(levelToLoad)));
  batch.push_back(std::make_shared<DelayFramesOperation>(5));
  engine::Task<bool> loading = _loadingManager->Load(true, std::move(batch));
  co_return co_await loading;
}

engine::Task<bool> LevelsManager::LoadNextLevel() {
  auto loading = [this] { return _loadingManager->IsLoading(); };
  if (loading()) co_await engine::While(loading);
  if (!IncreaseLevel()) co_return false;
  engine::Task<bool> change = LoadLevel(_currentLevel);
  co_return co_await change;
}

void LevelsManager::ProvideLevelsToDatabase() {
  if (!_levelsConfig) return;
  const std::vector<int> pair{_currentLevel, _availableLevel};
  _savesManager->SaveKeyValue<LevelsSavesAlias>(_levelsConfig->LevelsDatabaseKey(), pair,
                                                _levelsJsonSerializerSettings);
}

engine::Ref<LevelData> LevelsManager::SelectLevel(int id) {
  if (id != _currentLevel) {
    _previousLevel = _currentLevel;
    _currentLevel = id;
  }
  return GetLevelData(id);
}

void LevelsManager::DecreaseLevel() {
  _previousLevel = _currentLevel;
  _currentLevel -= 1;
}

}  // namespace frame
