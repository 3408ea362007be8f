#pragma once
// The player's step to the next level: entering the next-level area shows the
// next-level screen, leaving it hides the screen, and the screen's button moves the
// game on.
//
// Promises:
// - The player is built once per run, so the behaviour keeps its "LevelController"
//   registry callback (each new level's controller replaces the held one) and its
//   LevelUnloadingEvent subscription for its own lifetime; the unloading only drops
//   and hides a held screen.
// - Each Interplay with a NextLevelSpace shows a new screen (a trigger provider calls
//   it once per entry) and holds it once it is there; Break hides the held one. A
//   screen that comes after a Break or an unloading is hidden at once.
// - The button: the level is raised; when that is refused (no next level, or a change
//   already running) nothing else happens and the level's saves stay. Otherwise the
//   held controller cleans the level's saves, the level-completed report goes out and
//   the new level loads (its unloading event fires within the press).
#include <memory>

#include "economy/interplay/InterplayBehaviour.h"
#include "engine/async/Routines.h"
#include "frame/levels/LevelsManager.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/EventsManager.h"
#include "presentation/screens/NextLevelScreen.h"
#include "presentation/screens/UiManager.h"

namespace gameplay {
class LevelController;
}

namespace presentation {

class NextLevelBehaviour : public economy::InterplayBehaviour {
 public:
  ~NextLevelBehaviour() override;

  void Construct(std::shared_ptr<frame::LevelsManager> levelsManager,
                 std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager, std::shared_ptr<UiManager> uiManager);

  void Interplay(economy::IInterplayObject& interplayObject) override;
  void Break(economy::IInterplayObject& interplayObject) override;

  const engine::Ref<NextLevelScreen>& Screen() const { return _nextLevelScreen; }
  const engine::Ref<gameplay::LevelController>& HeldLevelController() const { return _levelController; }

 private:
  engine::Task<void> ShowScreen();
  void HandleLevelControllerPublished(const fundamentals::DataManager::Value& value);
  void HandleLevelUnloading();
  void HandleLoadLevelRequested();
  void DropScreen();

  std::shared_ptr<frame::LevelsManager> _levelsManager;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  engine::Ref<gameplay::LevelController> _levelController;
  std::shared_ptr<UiManager> _uiManager;
  engine::Ref<NextLevelScreen> _nextLevelScreen;
  // Counts the leavings and unloadings, so that a screen still on its way is hidden.
  unsigned _drops = 0;
  engine::RoutineSet _routines;
};

}  // namespace presentation
