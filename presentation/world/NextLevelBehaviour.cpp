/*
 * Shows the next-level screen while the player is in the next-level area and turns its button
 * press into a level change. Interplay starts a coroutine that waits for the screen and then holds
 * it; Break and the level's unloading both go through DropScreen. The two share a counter with the
 * coroutine, which tells a late screen that it is no longer wanted. The level controller is
 * followed through the data registry.
 */
#include "presentation/world/NextLevelBehaviour.h"

#include "engine/analytics/Analytics.h"
#include "fundamentals/services/Events.h"
#include "gameplay/levels/LevelController.h"
#include "gameplay/levels/NextLevel.h"

namespace presentation {

using fundamentals::DataManager;
using gameplay::LevelController;

// Undoes both registrations made in Construct; the handlers bound here must stay the same as the
// ones bound there.
NextLevelBehaviour::~NextLevelBehaviour() {
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &NextLevelBehaviour::HandleLevelUnloading>(this);
  if (_dataManager)
    _dataManager->UnsubscribeToDataUpdates<LevelController>(
        LevelController::DataId, DataManager::Handler::Bind<&NextLevelBehaviour::HandleLevelControllerPublished>(this));
}

void NextLevelBehaviour::Construct(std::shared_ptr<frame::LevelsManager> levelsManager,
                                   std::shared_ptr<fundamentals::DataManager> dataManager,
                                   std::shared_ptr<fundamentals::EventsManager> eventsManager,
                                   std::shared_ptr<UiManager> uiManager) {
  _levelsManager = std::move(levelsManager);
  _dataManager = std::move(dataManager);
  _eventsManager = std::move(eventsManager);
  _uiManager = std::move(uiManager);
  // One call both returns the controller already published, if there is one, and registers for
  // later ones, so it does not matter which side comes first.
  if (_dataManager)
    _levelController = engine::Ref<LevelController>(dynamic_cast<LevelController*>(
        _dataManager
            ->GetData<LevelController>(
                LevelController::DataId,
                DataManager::Handler::Bind<&NextLevelBehaviour::HandleLevelControllerPublished>(this))
            .Get()));
  if (_eventsManager)
    _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &NextLevelBehaviour::HandleLevelUnloading>(this);
}

void NextLevelBehaviour::HandleLevelControllerPublished(const DataManager::Value& value) {
  // An empty value, or one of another type, makes the cast null and so clears the held controller.
  _levelController = engine::Ref<LevelController>(dynamic_cast<LevelController*>(value.Get()));
}

void NextLevelBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  if (!dynamic_cast<gameplay::NextLevelSpace*>(&interplayObject) || !_uiManager) return;
  _routines.Start(ShowScreen());
}

engine::Task<void> NextLevelBehaviour::ShowScreen() {
  // Copied before the wait. If it is 4 here and the player leaves meanwhile, DropScreen makes the
  // member 5, and the mismatch below hides the screen.
  const unsigned drops = _drops;
  engine::Task<engine::Ref<NextLevelScreen>> showing = _uiManager->ShowUiElement<NextLevelScreen>();
  engine::Ref<NextLevelScreen> screen = co_await showing;
  if (!screen) co_return;
  if (drops != _drops) {
    // The player left the area (or the level went) while the screen was on its way.
    _uiManager->HideUiElement(engine::Ref<UiElement>(screen.Get()));
    co_return;
  }
  if (NextLevelScreen* held = _nextLevelScreen.Get())
    held->OnLoadLevelRequested.Unsubscribe<&NextLevelBehaviour::HandleLoadLevelRequested>(this);
  _nextLevelScreen = screen;
  screen->OnLoadLevelRequested.Subscribe<&NextLevelBehaviour::HandleLoadLevelRequested>(this);
}

void NextLevelBehaviour::Break(economy::IInterplayObject& interplayObject) {
  if (dynamic_cast<gameplay::NextLevelSpace*>(&interplayObject)) DropScreen();
}

void NextLevelBehaviour::DropScreen() {
  // Counted even when no screen is held, since that is exactly the case in which one may still be
  // on its way.
  ++_drops;
  NextLevelScreen* screen = _nextLevelScreen.Get();
  // Let go before hiding, so a nested call to DropScreen finds nothing left to hide.
  _nextLevelScreen = {};
  if (!screen) return;
  screen->OnLoadLevelRequested.Unsubscribe<&NextLevelBehaviour::HandleLoadLevelRequested>(this);
  if (_uiManager) _uiManager->HideUiElement(engine::Ref<UiElement>(screen));
}

void NextLevelBehaviour::HandleLevelUnloading() { DropScreen(); }

void NextLevelBehaviour::HandleLoadLevelRequested() {
  if (!_levelsManager || !_levelsManager->IncreaseLevel()) return;
  if (LevelController* controller = _levelController.Get()) controller->CleanSaves();
  engine::Analytics::LevelCompleted();
  // CurrentLevel is read after the raise and so names the new level. Loading comes last because
  // its unloading event runs DropScreen, which lets go of the screen whose button was pressed.
  _levelsManager->LoadLevel(_levelsManager->CurrentLevel()).Forget();
}

}  // namespace presentation
