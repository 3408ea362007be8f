/*
 * Runs a level around its list of hotels, which supplies the floors to scale and count and the
 * targets for vehicles. Construct stores the services, settles the rewards and starts the wait for
 * loading; OnEnable and HandleFloorDiscovered keep the progress count; Update picks a hotel and
 * SendVehicle loads a vehicle for it. The services may be null, and each use checks for that.
 * Until Construct has supplied the assets manager, SendVehicle ends without sending anything.
 */
#include "gameplay/levels/LevelController.h"

#include <algorithm>

#include "economy/rewards/Rewards.h"
#include "engine/analytics/Analytics.h"
#include "engine/async/Wait.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/levels/LevelAttributes.h"
#include "gameplay/vehicles/Vehicle.h"

namespace gameplay {

using engine::Ref;
using fundamentals::ParametersTag;
using fundamentals::StaticsTag;
using fundamentals::VariablesTag;

void LevelController::Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                                std::shared_ptr<economy::InventoryManager> inventoryManager,
                                std::shared_ptr<frame::AssetsManager> assetsManager,
                                std::shared_ptr<frame::SavesManager> savesManager,
                                std::shared_ptr<frame::LevelsManager> levelsManager,
                                std::shared_ptr<CustomizationsManager> customizationsManager,
                                std::shared_ptr<frame::LoadingManager> loadingManager) {
  _dataManager = std::move(dataManager);
  _inventoryManager = std::move(inventoryManager);
  _assetsManager = std::move(assetsManager);
  _savesManager = std::move(savesManager);
  _levelsManager = std::move(levelsManager);
  _customizationsManager = std::move(customizationsManager);
  _loadingManager = std::move(loadingManager);
  if (_assetsManager)
    for (const auto& contract : _vehicleContracts)
      if (contract) _assetsManager->EnqueueContract(frame::ContractRef(contract));
  if (_dataManager) _dataManager->SetData<LevelController>(DataId, Ref<engine::Trackable>(this));
  GrantStartRewards();
  ScaleFloorRewards();
  _routines.Start(WaitForLoading());
}

void LevelController::GrantStartRewards() {
  if (!_savesManager || !_levelsManager) return;
  // Any stored text counts as received, so the rewards are granted only while the key has no data.
  if (!_savesManager->LoadKeyData<frame::GameplaySavesAlias>(StartRewardReceivedKey).empty()) return;
  if (frame::LevelData* level = _levelsManager->GetCurrentLevelData().Get())
    for (const auto& start : level->GetAttributes<StaticsTag, StartRewardAttribute>()) {
      auto* reward = dynamic_cast<economy::ItemReward*>(start->Value().get());
      if (!reward || !_inventoryManager) continue;
      if (economy::IItemsContainer* container = _inventoryManager->GetItemContainer(reward->ItemContainerId()).Get())
        container->AddItem(reward->ItemDataId(), reward->Amount(), false);
    }
  _savesManager->SaveKeyValue<frame::GameplaySavesAlias>(StartRewardReceivedKey, true);
}

void LevelController::ScaleFloorRewards() {
  if (!_levelsManager) return;
  // With the default 1.5, level 1 gives 0 and is raised to 1, level 2 gives 1.5 and level 3 gives
  // 3, so a reward never shrinks.
  const float multiplier =
      std::max(_rewardsMultiplier * static_cast<float>(_levelsManager->CurrentLevel() - 1), 1.0f);
  for (const Ref<Hotel>& hotelRef : _hotels) {
    Hotel* hotel = hotelRef.Get();
    if (!hotel) continue;
    for (const Ref<DiscoverableObject>& floorRef : hotel->Floors()) {
      DiscoverableObject* floor = floorRef.Get();
      auto attribute = floor ? floor->GetAttribute<ParametersTag, economy::RewardAttribute>() : nullptr;
      auto* reward = attribute ? dynamic_cast<economy::ItemReward*>(attribute->Value().get()) : nullptr;
      if (!reward) continue;
      // At level 2 an amount of 5 becomes 7.5 and rounds to 8, while 3 becomes 4.5 and rounds to
      // 4.
      const int amount = engine::math::RoundToInt(multiplier * static_cast<float>(reward->Amount()));
      // Stores a new reward rather than altering the old one, which other holders may share. The
      // scaled amount replaces the base, so a second run would compound: 10 at level 2 becomes 15,
      // then 22.
      attribute->SetValue(std::make_shared<economy::ItemReward>(reward->ItemContainerId(), reward->ItemDataId(), amount));
    }
  }
}

engine::Task<void> LevelController::WaitForLoading() {
  // Without a loading manager this is false and the wait ends. It reads members through this, so
  // the routine must not outlive the controller; OnDestroy stops it.
  auto loading = [this] { return _loadingManager && _loadingManager->IsLoading(); };
  co_await engine::While(loading);
  engine::Analytics::LevelStarted(_levelsManager ? _levelsManager->CurrentLevel() : 0);
  // Set before the event, so handlers that ask Initialized() already get true.
  _initialized = true;
  OnInitialized.Raise();
}

// A level without floors stays at 0 and so never counts as finished, which also avoids dividing by
// zero. Three of four built gives 0.75; equal counts divide to exactly 1, so callers can compare
// with ==.
float LevelController::Progress() const {
  if (_floors.empty()) return 0.0f;
  return std::clamp(_discoveredFloors / static_cast<float>(_floors.size()), 0.0f, 1.0f);
}

// With a rate of 10 the watch starts at 9, so the first vehicle is due after about one second
// instead of ten.
void LevelController::Awake() { _spawnWatch.Tick(0.9f * _vehicleSpawnRate); }

void LevelController::OnEnable() {
  _discoveredFloors = 0;
  // This appends, and relies on OnDisable having emptied _floors; otherwise enabling again would
  // enter every floor twice and halve the progress.
  for (const Ref<Hotel>& hotelRef : _hotels)
    if (Hotel* hotel = hotelRef.Get())
      for (const Ref<DiscoverableObject>& floor : hotel->Floors()) _floors.push_back(floor);
  // OnProgressed handlers run inside the loop, and one that disables the controller would clear
  // _floors, hence the copy.
  const auto floors = _floors;
  for (const Ref<DiscoverableObject>& ref : floors) {
    DiscoverableObject* floor = ref.Get();
    if (!floor) continue;
    if (floor->IsDiscovered()) {
      _discoveredFloors += 1;
      OnProgressed.Raise();
    } else {
      floor->OnDiscovered().Subscribe<&LevelController::HandleFloorDiscovered>(this);
      _awaitedFloors.push_back(ref);
    }
  }
  // Checked once after the loop, so a level that is already complete announces its end on each
  // enable.
  if (Progress() == 1.0f) OnLevelFinished.Raise();
}

void LevelController::OnDisable() {
  for (const Ref<DiscoverableObject>& ref : _awaitedFloors)
    if (DiscoverableObject* floor = ref.Get()) floor->OnDiscovered().Unsubscribe<&LevelController::HandleFloorDiscovered>(this);
  _awaitedFloors.clear();
  _floors.clear();
}

void LevelController::HandleFloorDiscovered(IDiscoverable& discoverable) {
  auto* floor = dynamic_cast<DiscoverableObject*>(&discoverable);
  if (!floor) return;
  // Unsubscribing first makes each discovery count once, and dropping the floor from
  // _awaitedFloors leaves OnDisable only the subscriptions still open.
  floor->OnDiscovered().Unsubscribe<&LevelController::HandleFloorDiscovered>(this);
  std::erase_if(_awaitedFloors, [&](const Ref<DiscoverableObject>& f) { return f.Get() == floor || !f; });
  _discoveredFloors += 1;
  OnProgressed.Raise();
  if (Progress() == 1.0f) OnLevelFinished.Raise();
}

void LevelController::Update() {
  _spawnWatch.Tick(engine::Time::DeltaTime());
  if (!_spawnWatch.Check(_vehicleSpawnRate)) return;
  // Restarts even when no hotel qualifies, so the next attempt comes a full interval later.
  _spawnWatch.Reset();
  for (const Ref<Hotel>& hotelRef : _hotels) {
    Hotel* hotel = hotelRef.Get();
    // List order is the priority: with built floors in both and queues of 3 and 2, the second
    // hotel gets the vehicle.
    if (hotel && hotel->DiscoveredFloorsAmount() > 0 && hotel->QueuedVisitors().size() <= 2) {
      _routines.Start(SendVehicle(hotelRef));
      return;
    }
  }
}

engine::Task<void> LevelController::SendVehicle(Ref<Hotel> hotelRef) {
  if (_vehicleContracts.empty() || !_assetsManager) co_return;
  std::shared_ptr<VehicleTemplate> contract =
      _vehicleContracts[static_cast<std::size_t>(engine::Random::Below(static_cast<int>(_vehicleContracts.size())))];
  if (!contract) co_return;
  engine::Task<Ref<Vehicle>> pending = _assetsManager->GetAsset<Vehicle>(frame::ContractRef(contract));
  // Loading may take a while, so vehicle and hotel are resolved only afterwards; either may be
  // gone by then.
  Ref<Vehicle> vehicleRef = co_await pending;
  Vehicle* vehicle = vehicleRef.Get();
  Hotel* hotel = hotelRef.Get();
  if (!vehicle) co_return;
  // The vehicle has been created but has nowhere to go, so it is released and not counted as sent.
  if (!hotel) {
    vehicle->Release();
    co_return;
  }
  vehicle->Initiailize(*hotel);
  ++_vehiclesSent;
  if (!_firstVehicleSpawned && !_disableVehicleInstaSpawn) {
    // A stop at distance 40 puts the first vehicle at 35.
    auto stop = hotel->GetAttribute<ParametersTag, DestinationDistanceAttribute>();
    if (auto traveled = vehicle->GetAttribute<VariablesTag, TraveledDistanceAttribute>())
      traveled->SetValue((stop ? stop->Value() : 0.0f) - 5.0f);
    _firstVehicleSpawned = true;
  }
}

int LevelController::VisitorsServed() const {
  int served = 0;
  for (const Ref<Hotel>& hotel : _hotels)
    if (hotel) served += hotel->PaidVisitorsAmount();
  return served;
}

void LevelController::CleanSaves() {
  if (_customizationsManager) _customizationsManager->CleanupSaves();
  if (_inventoryManager) _inventoryManager->CleanupTempContainers();
}

// Both routines use members after waiting, so they must end with the controller. Disabling does
// not stop them: a vehicle still loading arrives anyway.
void LevelController::OnDestroy() { _routines.StopAll(); }

// Archives the public settings only; services come from Construct, and progress is counted anew by
// OnEnable.
void LevelController::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_rewardsMultiplier", _rewardsMultiplier);
  archive.Field("_vehicleContracts", _vehicleContracts);
  archive.Field("_vehiclePath", _vehiclePath);
  archive.Field("_disableVehicleInstaSpawn", _disableVehicleInstaSpawn);
  archive.Field("_vehicleSpawnRate", _vehicleSpawnRate);
  archive.Field("_hotels", _hotels);
  archive.Field("_leavePoint", _leavePoint);
}

}  // namespace gameplay
