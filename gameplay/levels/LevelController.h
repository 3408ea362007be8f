#pragma once
// The level's controller: start rewards once per level, floor rewards scaled by the
// level number, the level's progress over the built floors of its hotels, vehicles
// sent at a fixed rate, and the level-started report once loading has ended.
//
// Promises:
// - Construct queues the vehicle templates for release at the level change, publishes
//   the controller under "LevelController", grants the current level's start rewards
//   (only ItemRewards into existing containers) unless the gameplay saves hold
//   "StartRewardReceived" (stored as true afterwards, even when some were skipped),
//   replaces every floor's ItemReward by one scaled by max(1.5 x (level - 1), 1) in
//   single precision (halves to even), then waits while loading runs and reports the
//   level started, sets Initialized and raises OnInitialized.
// - Enabled, it counts the floors: OnProgressed for each built one (those built
//   already included) and OnLevelFinished when all are built; disabled, it drops what
//   it listens to.
// - Every frame the spawn watch (started at 0.9 x the rate) grows by the scaled frame
//   time; on reaching the rate it restarts at 0 and the first hotel with a built floor
//   and at most 2 queued visitors gets a vehicle. The level's first vehicle starts 5
//   units before that hotel's stop unless `_disableVehicleInstaSpawn`.
// - CleanSaves deletes the gameplay saves (through the customizations manager) and
//   empties the temporary containers.
#include <memory>
#include <string>
#include <vector>

#include "economy/inventory/InventoryManager.h"
#include "engine/async/Routines.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/tween/SplinePath.h"
#include "frame/assets/AssetsManager.h"
#include "frame/levels/LevelsManager.h"
#include "frame/loading/LoadingManager.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/utilities/Timers.h"
#include "gameplay/customizations/Customizations.h"

namespace gameplay {

class DiscoverableObject;
class Hotel;
class IDiscoverable;
class Vehicle;

using VehicleTemplate = fundamentals::AddressableInstantiateContract<Vehicle>;

class LevelController : public engine::Component {
 public:
  static constexpr const char* DataId = "LevelController";
  static constexpr const char* StartRewardReceivedKey = "StartRewardReceived";

  engine::Event<> OnInitialized;
  engine::Event<> OnProgressed;
  engine::Event<> OnLevelFinished;

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<economy::InventoryManager> inventoryManager,
                 std::shared_ptr<frame::AssetsManager> assetsManager, std::shared_ptr<frame::SavesManager> savesManager,
                 std::shared_ptr<frame::LevelsManager> levelsManager,
                 std::shared_ptr<CustomizationsManager> customizationsManager,
                 std::shared_ptr<frame::LoadingManager> loadingManager);

  const engine::Ref<engine::SplinePath>& VehiclePath() const { return _vehiclePath; }
  const engine::Ref<engine::Transform>& LeavePoint() const { return _leavePoint; }
  float Progress() const;
  bool LevelFinished() const { return Progress() == 1.0f; }
  bool Initialized() const { return _initialized; }
  const std::vector<engine::Ref<DiscoverableObject>>& Floors() const { return _floors; }
  // For the run's summary: vehicles sent, and visitors paid for in its hotels.
  int VehiclesSent() const { return _vehiclesSent; }
  int VisitorsServed() const;

  void CleanSaves();

  void Serialize(engine::Archive& archive) override;

  float _rewardsMultiplier = 1.5f;
  std::vector<std::shared_ptr<VehicleTemplate>> _vehicleContracts;
  engine::Ref<engine::SplinePath> _vehiclePath;
  bool _disableVehicleInstaSpawn = false;
  float _vehicleSpawnRate = 0;
  std::vector<engine::Ref<Hotel>> _hotels;
  engine::Ref<engine::Transform> _leavePoint;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void GrantStartRewards();
  void ScaleFloorRewards();
  engine::Task<void> WaitForLoading();
  void HandleFloorDiscovered(IDiscoverable& floor);
  void CountFloor();
  engine::Task<void> SendVehicle(engine::Ref<Hotel> hotel);

  std::vector<engine::Ref<DiscoverableObject>> _floors;
  std::vector<engine::Ref<DiscoverableObject>> _awaitedFloors;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  std::shared_ptr<frame::SavesManager> _savesManager;
  std::shared_ptr<frame::LevelsManager> _levelsManager;
  std::shared_ptr<economy::InventoryManager> _inventoryManager;
  std::shared_ptr<CustomizationsManager> _customizationsManager;
  std::shared_ptr<frame::LoadingManager> _loadingManager;
  fundamentals::StopWatch _spawnWatch{0.0f, true};
  float _discoveredFloors = 0;
  bool _firstVehicleSpawned = false;
  bool _initialized = false;
  int _vehiclesSent = 0;
  engine::RoutineSet _routines;
};

}  // namespace gameplay
