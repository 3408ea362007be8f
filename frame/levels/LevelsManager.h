#pragma once
// The level sequence: which level is played, the data of a level number, raising the
// number and the level change behind the loading screen.
//
// Promises:
// - Initialize restores the stored pair [current, available] (saves of
//   LevelsSavesAlias under the configuration's key, type names on every object): with
//   none it stores [1, 1]; a damaged pair (not two numbers, a number below 1 or above
//   kMaxLevel, current above available) is repaired (numbers brought into 1..kMaxLevel,
//   available at least current), logged and stored. A current level without level data
//   becomes the highest level below it that has data (else the lowest above it), with
//   a warning, and the pair is stored. The previous level starts equal to the current
//   one. It then starts the first batch (every base level, the current level, five
//   frames) without waiting for it.
// - One change of level at a time: from the first batch's start, and from a LoadLevel
//   until its batch ends, IncreaseLevel, LoadLevel and LoadNextLevel are refused with a
//   warning (LoadNextLevel called during the first batch waits for it instead).
// - IncreaseLevel raises the level by one and stores the pair, unless the next number
//   has no level data or would pass kMaxLevel: then it changes, raises and stores
//   nothing, logs a warning and answers false, so the caller can keep the level's saves
//   as they are.
// - LoadLevel(level): the previous level's unloading operation is put into the batch,
//   LevelUnloadingEvent fires, one frame passes, the queued asset contracts are
//   revoked, then the batch (unloading, loading of `level`, five frames) runs behind
//   the loading screen. Without data it does nothing and answers false at once;
//   otherwise it answers whether the batch ran to its end.
// - LoadNextLevel waits while a batch runs, then IncreaseLevel and LoadLevel of the
//   new current level (for the next-level option of the program).
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "engine/serialization/Archive.h"
#include "frame/assets/AssetsManager.h"
#include "frame/levels/LevelsConfig.h"
#include "frame/loading/LoadingManager.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/services/EventsManager.h"

namespace frame {

class LevelsManager : public engine::di::IInitializable {
 public:
  // Far above any level a player reaches; a stored number above it is damage.
  static constexpr int kMaxLevel = 1'000'000;

  engine::Event<> OnLevelProgressed;

  void Construct(engine::di::Named<"levelsConfig", engine::Ref<LevelsConfig>> levelsConfig,
                 std::shared_ptr<SavesManager> savesManager, std::shared_ptr<AssetsManager> assetsManager,
                 std::shared_ptr<LoadingManager> loadingManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager);
  void Initialize() override;

  int PreviousLevel() const { return _previousLevel; }
  int CurrentLevel() const { return _currentLevel; }
  int AvailableLevel() const { return _availableLevel; }
  // A batch of this manager runs, or a level change waits for its first frame.
  bool IsChangingLevel() const;

  engine::Ref<LevelData> GetLevelData(int id) const;
  engine::Ref<LevelData> GetCurrentLevelData() const { return GetLevelData(_currentLevel); }
  engine::Ref<LevelData> GetPreviousLevelData() const { return GetLevelData(_previousLevel); }
  int GetBasicsLevelsCount() const;
  int GetLoopsLevelsCount() const;

  bool IncreaseLevel();
  engine::Task<bool> LoadLevel(int number);
  engine::Task<bool> LoadLevel(engine::Ref<LevelData> level);
  engine::Task<bool> LoadNextLevel();
  void ProvideLevelsToDatabase();

  // Not used by the game.
  engine::Ref<LevelData> SelectLevel(int id);
  void DecreaseLevel();
  engine::Task<bool> ReloadLevel();

 private:
  void RestoreLevels();
  void RepairLevelWithoutData();
  // Logs the refusal of `request` while a change is under way.
  bool Refused(const char* request) const;
  engine::Task<bool> ChangeLevel(engine::Ref<LevelData> levelToUnload, engine::Ref<LevelData> levelToLoad);

  engine::Ref<LevelsConfig> _levelsConfig;
  std::shared_ptr<SavesManager> _savesManager;
  std::shared_ptr<LoadingManager> _loadingManager;
  std::shared_ptr<AssetsManager> _assetsManager;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  engine::TypeNames _levelsJsonSerializerSettings = engine::TypeNames::All;
  int _previousLevel = 0;
  int _currentLevel = 0;
  int _availableLevel = 0;
  bool _changing = false;
  // The first batch; after the managers above, so it goes before them.
  engine::Task<bool> _firstLoading;
};

}  // namespace frame
