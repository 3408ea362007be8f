#pragma once
// World-state displays: the level counter with the level's progress, and the ring over
// a floor that counts down a visitor's stay.
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "frame/levels/LevelsManager.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/levels/LevelController.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

// Shows the level number and the level's progress. It follows the level controller
// published under "LevelController", so it can sit in the base scene for the whole
// run and take each level's controller in turn.
//
// Promises:
// - The level label's authored text is the template: every "<val>" becomes the
//   current level number, written when enabled and at each level change.
// - The progress label reads "{0}%" of the progress times 100 rounded to the nearest
//   integer, halves to even (1/8 reads 12%, 3/8 38%); the bar's fill is the progress.
//   Written when enabled, when a controller is published and at each progress.
// - A publication of nothing keeps the shown values and watches no controller.
class LevelProgressView : public UiElement {
 public:
  void Construct(std::shared_ptr<frame::LevelsManager> levelsManager,
                 std::shared_ptr<fundamentals::DataManager> dataManager);

  void HandleDataReceiving(const fundamentals::DataManager::Value& value);
  void HandleLevelProgress();
  void HandleLevelChanges();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::TextLabel> _levelLabel;
  engine::Ref<engine::ui::TextLabel> _progressLabel;
  engine::Ref<engine::ui::Image> _progressBar;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Watch(gameplay::LevelController* controller);
  void StopWatching();

  std::shared_ptr<frame::LevelsManager> _levelsManager;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<gameplay::LevelController> _levelController;
  engine::Ref<gameplay::LevelController> _watched;
  std::string _levelStartText;
};

// The progress text: "{0}%" of round(progress × 100), halves to even.
std::string ProgressText(float progress);

// Enabled, it hides the ring and watches the floor: a visitor's OccupiedEffectAttribute
// (its value the stay in seconds) fills the ring and shows it, and the fill runs down
// linearly to 0 over the stay, in game time; then the ring hides. A new stay while one
// runs stops the old countdown and starts again. Disabling only stops watching: a
// countdown under way goes on.
class OccupieFloorTimeView : public engine::Component {
 public:
  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _floorAttributable;
  engine::Ref<engine::GameObject> _container;
  engine::Ref<engine::ui::Image> _recoverFillImage;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void SetContainerActive(bool active);

  engine::Ref<fundamentals::IAttributable> _subscribed;
  engine::Tween _tween;
};

}  // namespace presentation
