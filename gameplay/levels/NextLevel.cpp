/*
 * Switches the next-level area on once the level is finished. Construct looks up the level
 * controller, OnEnable subscribes to its finish event and also checks for a finish that came
 * earlier, and OnDisable drops the subscription. Without a controller at enabling, nothing is
 * subscribed.
 */
#include "gameplay/levels/NextLevel.h"

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "gameplay/levels/LevelController.h"

namespace gameplay {

void NextLevelProvider::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  if (_dataManager) _levelController = _dataManager->GetDataRef<LevelController>(LevelController::DataId);
}

void NextLevelProvider::OnEnable() {
  LevelController* controller = _levelController.Get();
  if (!controller) return;
  controller->OnLevelFinished.Subscribe<&NextLevelProvider::HandleLevelFinished>(this);
  // Keeps the controller that was really subscribed to, so OnDisable unsubscribes from it even if
  // _levelController has been replaced meanwhile.
  _subscribed = _levelController;
  if (controller->LevelFinished()) HandleLevelFinished();
}

void NextLevelProvider::OnDisable() {
  if (LevelController* controller = _subscribed.Get())
    controller->OnLevelFinished.Unsubscribe<&NextLevelProvider::HandleLevelFinished>(this);
  _subscribed = {};
}

void NextLevelProvider::HandleLevelFinished() {
  if (NextLevelSpace* space = _space.Get()) space->GetGameObject().SetActive(true);
}

void NextLevelProvider::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_space", _space);
}

}  // namespace gameplay
