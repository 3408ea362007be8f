/*
 * Keeps the list of discovered ids in the gameplay save and applies it to objects as they
 * register. Construct publishes the controller in the shared registry and loads the saved ids;
 * objects then register and are either restored at once or listened to. A later discovery extends
 * the list, saves it and is passed on through OnDiscovered.
 */
#include "gameplay/discovering/DiscoverablesController.h"

#include <algorithm>

#include "engine/async/Wait.h"
#include "frame/saves/IAlias.h"
#include "gameplay/discovering/DiscoverableObject.h"

namespace gameplay {

void DiscoverablesController::Construct(std::shared_ptr<fundamentals::EventsManager> eventsManager,
                                        std::shared_ptr<fundamentals::DataManager> dataManager,
                                        std::shared_ptr<frame::LoadingManager> loadingManager,
                                        std::shared_ptr<frame::SavesManager> savesManager) {
  _eventsManager = std::move(eventsManager);
  _dataManager = std::move(dataManager);
  _loadingManager = std::move(loadingManager);
  _savesManager = std::move(savesManager);
  if (_dataManager) _dataManager->SetData<DiscoverablesController>(DataId, engine::Ref<engine::Trackable>(this));
  if (_savesManager)
    _discoveredObjects =
        _savesManager->LoadKeyValue<std::vector<std::string>, frame::GameplaySavesAlias>(DiscoveredObjectsKey);
  if (_eventsManager)
    _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &DiscoverablesController::HandleLevelUnloading>(this);
  _routines.Start(InitializeAfterLoading());
}

engine::Task<void> DiscoverablesController::InitializeAfterLoading() {
  auto loading = [this] { return _loadingManager && _loadingManager->IsLoading(); };
  // A missing loading manager counts as not loading, so initialization then waits just for the
  // next frame.
  co_await engine::While(loading);
  co_await engine::NextFrame();
  if (_eventsManager) _eventsManager->Fire<fundamentals::SurfaceChangedEvent>();
  // Set before the event is raised, so listeners already see the controller as initialized.
  _initialized = true;
  OnInitialized.Raise();
}

void DiscoverablesController::RegisterDiscoverable(IDiscoverable& discoverable) {
  const std::string id = UniqueIdOf(discoverable);
  // A restored object is discovered without being subscribed to, so restoring neither adds its id
  // a second time nor writes the save again.
  if (std::find(_discoveredObjects.begin(), _discoveredObjects.end(), id) != _discoveredObjects.end())
    discoverable.Discover();
  else
    discoverable.OnDiscovered().Subscribe<&DiscoverablesController::HandleDiscovered>(this);
  _discoverables.emplace_back(&discoverable);
}

void DiscoverablesController::UnregisterDiscoverable(IDiscoverable& discoverable) {
  auto found = std::find_if(_discoverables.begin(), _discoverables.end(),
                            [&](const engine::Ref<IDiscoverable>& d) { return d.Get() == &discoverable; });
  if (found == _discoverables.end()) return;
  _discoverables.erase(found);
  discoverable.OnDiscovered().Unsubscribe<&DiscoverablesController::HandleDiscovered>(this);
}

void DiscoverablesController::HandleDiscovered(IDiscoverable& discoverable) {
  const std::string id = UniqueIdOf(discoverable);
  // An object without an id is not recorded, but the events below are still raised for it.
  if (!id.empty()) _discoveredObjects.push_back(id);
  // Once unloading has begun, discoveries still reach the list in memory and the listeners, but
  // the save is left as it was.
  if (_savesManager && !_levelUnloading)
    _savesManager->SaveKeyValue<frame::GameplaySavesAlias>(DiscoveredObjectsKey, _discoveredObjects);
  if (_eventsManager) _eventsManager->Fire<fundamentals::SurfaceChangedEvent>();
  OnDiscovered.Raise(discoverable);
}

void DiscoverablesController::HandleLevelUnloading() { _levelUnloading = true; }

void DiscoverablesController::OnDestroy() {
  // The initialization routine uses this object after its waits, so it must not outlive it.
  _routines.StopAll();
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &DiscoverablesController::HandleLevelUnloading>(
        this);
}

}  // namespace gameplay
