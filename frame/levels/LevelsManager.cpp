/*
 * Tracks the level numbers, keeps two of them in the saves as a pair, and turns a change of level
 * into a batch for the loading manager. Initialize restores and mends the pair before it starts
 * the first batch. After that, LoadNextLevel raises the number through IncreaseLevel, and
 * ChangeLevel swaps the scenes. The _changing flag and the loading manager's own flag together
 * keep a second change from starting meanwhile.
 */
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
  // The order matters: the repair judges the restored number, and the first batch then loads the
  // number it leaves.
  RestoreLevels();
  RepairLevelWithoutData();

  LoadingBatch batch;
  for (const engine::Ref<LevelData>& level : _levelsConfig->BaseLevels())
    batch.push_back(std::make_shared<LevelLoadingOperation>(level));
  batch.push_back(std::make_shared<LevelLoadingOperation>(GetCurrentLevelData()));
  batch.push_back(std::make_shared<DelayFramesOperation>(5));
  // Held in a member and not awaited, so Initialize returns while the batch still runs.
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
  // A lone number such as [7] stands for both halves, but its length still marks it as damaged, so
  // [7, 7] is stored.
  const int second = stored.size() > 1 ? stored[1] : first;
  const int current = std::clamp(first, 1, kMaxLevel);
  // Clamped second because current is its lower bound, already within kMaxLevel as std::clamp
  // needs: [5, 2] becomes [5, 5].
  const int available = std::clamp(second, current, kMaxLevel);
  const bool damaged = stored.size() != 2 || current != first || available != second;
  _previousLevel = _currentLevel = current;
  _availableLevel = available;
  if (damaged) {
    engine::Log::Warning("LevelsManager: the stored level pair {} is damaged; using [{}, {}]",
                         engine::Excerpt(PairText(stored)), current, available);
    ProvideLevelsToDatabase();
  }
}

void LevelsManager::RepairLevelWithoutData() {
  if (GetLevelData(_currentLevel)) return;
  // Without loop levels only the basic levels have data.
  int below = 0;
  int above = 0;
  // The map runs in ascending order, so below ends as the highest match under the current level
  // and above keeps the first one over it; 0 means none found. With data at 2, 4 and 9, a stored 7
  // becomes 4 and a stored 1 becomes 2.
  for (const auto& [number, level] : _levelsConfig->_basicsLevelsDatas) {
    if (number < 1 || number > kMaxLevel || !GetLevelData(number)) continue;
    if (number < _currentLevel)
      below = number;
    else if (!above)
      above = number;
  }
  const int repaired = below ? below : above;
  if (!repaired) {
    engine::Log::Error("LevelsManager: no level has level data; no level is loaded");
    return;
  }
  engine::Log::Warning("LevelsManager: the stored level {} has no level data; level {} is played instead",
                       _currentLevel, repaired);
  _previousLevel = _currentLevel = repaired;
  // Matters when the repair went upwards: [1, 1] with data only from level 3 on becomes [3, 3].
  _availableLevel = std::max(_availableLevel, repaired);
  ProvideLevelsToDatabase();
}

bool LevelsManager::IsChangingLevel() const { return _changing || (_loadingManager && _loadingManager->IsLoading()); }

bool LevelsManager::Refused(const char* request) const {
  if (!IsChangingLevel()) return false;
  engine::Log::Warning("LevelsManager: {} refused: a level change is under way", request);
  return true;
}

engine::Ref<LevelData> LevelsManager::GetLevelData(int id) const {
  return _levelsConfig ? _levelsConfig->GetLevelData(id) : engine::Ref<LevelData>();
}

int LevelsManager::GetBasicsLevelsCount() const { return _levelsConfig ? _levelsConfig->BasicsLevelsCount() : 0; }

int LevelsManager::GetLoopsLevelsCount() const { return _levelsConfig ? _levelsConfig->LoopsLevelsCount() : 0; }

bool LevelsManager::IncreaseLevel() {
  if (Refused("IncreaseLevel")) return false;
  if (_currentLevel >= kMaxLevel) {
    engine::Log::Warning("LevelsManager: level {} is the last one; the level stays", _currentLevel);
    return false;
  }
  const int next = _currentLevel + 1;
  if (!GetLevelData(next)) {
    engine::Log::Warning("LevelsManager: level {} has no level data; the level stays {}", next, _currentLevel);
    return false;
  }
  _previousLevel = _currentLevel;
  _currentLevel = next;
  // Moves only when the current level passes it: [1, 3] goes to [2, 3], but [3, 3] goes to [4, 4].
  if (_availableLevel < _currentLevel) _availableLevel = _currentLevel;
  // Handlers already read the new numbers, while the saves still hold the old pair.
  OnLevelProgressed.Raise();
  // Stored at every change: a pair such as [1, 3] raised to [2, 3] must be kept too.
  ProvideLevelsToDatabase();
  return true;
}

engine::Task<bool> LevelsManager::LoadLevel(int number) {
  engine::Ref<LevelData> level = GetLevelData(number);
  if (!level) co_return false;
  engine::Task<bool> change = LoadLevel(level);
  co_return co_await change;
}

// The level to unload is read from _previousLevel at the call, so the numbers must be moved first,
// as LoadNextLevel does through IncreaseLevel.
engine::Task<bool> LevelsManager::LoadLevel(engine::Ref<LevelData> level) {
  return ChangeLevel(GetPreviousLevelData(), std::move(level));
}

engine::Task<bool> LevelsManager::ReloadLevel() { return ChangeLevel(GetCurrentLevelData(), GetCurrentLevelData()); }

engine::Task<bool> LevelsManager::ChangeLevel(engine::Ref<LevelData> levelToUnload,
                                              engine::Ref<LevelData> levelToLoad) {
  if (!levelToLoad) co_return false;
  if (Refused("LoadLevel")) co_return false;
  // Set before the first wait: the loading flag turns true only a frame later.
  _changing = true;
  try {
    LoadingBatch batch;
    batch.push_back(std::make_shared<LevelUnloadingOperation>(std::move(levelToUnload)));
    _eventsManager->Fire<fundamentals::LevelUnloadingEvent>();
    co_await engine::NextFrame();
    // Comes after the event's frame and before the batch starts, so contracts queued by then are
    // covered.
    _assetsManager->RevokeQueuedContracts();
    batch.push_back(std::make_shared<LevelLoadingOperation>(std::move(levelToLoad)));
    batch.push_back(std::make_shared<DelayFramesOperation>(5));
    // _changing stays set until this batch ends, so no gap opens between it and the loading
    // manager's own flag.
    engine::Task<bool> loading = _loadingManager->Load(true, std::move(batch));
    const bool completed = co_await loading;
    _changing = false;
    co_return completed;
  } catch (...) {
    // Left set, the flag would make Refused turn down later changes.
    _changing = false;
    throw;
  }
}

engine::Task<bool> LevelsManager::LoadNextLevel() {
  // The first batch is waited for; a change under way refuses the request below.
  auto firstBatch = [this] { return !_changing && _loadingManager->IsLoading(); };
  if (firstBatch()) co_await engine::While(firstBatch);
  // Tested after the wait, since another change may have begun by then.
  if (Refused("LoadNextLevel")) co_return false;
  if (!IncreaseLevel()) co_return false;
  // The number is already raised and stored, and stays so whatever the batch's result.
  engine::Task<bool> change = LoadLevel(_currentLevel);
  co_return co_await change;
}

void LevelsManager::ProvideLevelsToDatabase() {
  if (!_levelsConfig) return;
  // Current first, available second: RestoreLevels reads them by position, with the same key and
  // type-name setting.
  const std::vector<int> pair{_currentLevel, _availableLevel};
  _savesManager->SaveKeyValue<LevelsSavesAlias>(_levelsConfig->LevelsDatabaseKey(), pair,
                                                _levelsJsonSerializerSettings);
}

// Changes the numbers in memory only: nothing is stored and no scene is loaded. Selecting the
// current level again leaves _previousLevel as it was.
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
