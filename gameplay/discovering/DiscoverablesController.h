#pragma once
// The level's register of discoverable objects: it keeps the unique ids of the built
// ones in the gameplay saves ("discoveredObjects", the whole list written at each
// discovery), rebuilds those objects when they register again, and announces every
// change of the walkable surface (SurfaceChangedEvent).
//
// Promises:
// - Construct publishes the controller under "DiscoverablesController" and reads the
//   stored list; so the controller is constructed before the discoverables of its level.
// - An object whose id is stored is discovered during its registration; it is neither
//   saved again nor announced, and the controller does not listen to it.
// - Once loading has ended and one more frame has passed, one SurfaceChangedEvent is
//   fired (for every object restored so far), then Initialized is set and
//   OnInitialized raised.
// - A discovery of a registered object appends its id (when it has one), saves the
//   list, fires SurfaceChangedEvent and raises OnDiscovered. After LevelUnloadingEvent
//   nothing is saved any more: the level's saves may already be deleted.
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Routines.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "frame/loading/LoadingManager.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"
#include "gameplay/discovering/IDiscoverable.h"

namespace gameplay {

class DiscoverablesController : public engine::Component {
 public:
  static constexpr const char* DataId = "DiscoverablesController";
  static constexpr const char* DiscoveredObjectsKey = "discoveredObjects";

  engine::Event<> OnInitialized;
  DiscoverableEvent OnDiscovered;

  void Construct(std::shared_ptr<fundamentals::EventsManager> eventsManager,
                 std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<frame::LoadingManager> loadingManager,
                 std::shared_ptr<frame::SavesManager> savesManager);

  void RegisterDiscoverable(IDiscoverable& discoverable);
  // Nothing for an object that is not registered.
  void UnregisterDiscoverable(IDiscoverable& discoverable);

  bool Initialized() const { return _initialized; }
  const std::vector<std::string>& DiscoveredObjects() const { return _discoveredObjects; }
  std::size_t RegisteredCount() const { return _discoverables.size(); }

 protected:
  void OnDestroy() override;

 private:
  engine::Task<void> InitializeAfterLoading();
  void HandleDiscovered(IDiscoverable& discoverable);
  void HandleLevelUnloading();

  std::vector<engine::Ref<IDiscoverable>> _discoverables;
  std::vector<std::string> _discoveredObjects;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  std::shared_ptr<frame::LoadingManager> _loadingManager;
  std::shared_ptr<frame::SavesManager> _savesManager;
  bool _initialized = false;
  bool _levelUnloading = false;
  engine::RoutineSet _routines;
};

}  // namespace gameplay
