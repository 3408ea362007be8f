#pragma once
// The next-level area and what opens it.
#include <memory>

#include "economy/interplay/InterplayBehaviour.h"
#include "fundamentals/services/DataManager.h"

namespace gameplay {

class LevelController;

// The marker of the next-level area.
class NextLevelSpace : public economy::GameObjectSpace {};

// Activates the space's object when the level is finished: at the controller's
// OnLevelFinished while enabled, and at enabling when the level is finished already
// (a level whose floors all came from the save), whatever the order the two are
// enabled in.
class NextLevelProvider : public engine::Component {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<NextLevelSpace> _space;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleLevelFinished();

  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<LevelController> _levelController;
  engine::Ref<LevelController> _subscribed;
};

}  // namespace gameplay
