/*
 * Shows the level number with its progress, and a countdown ring for an occupied floor.
 * LevelProgressView takes its LevelController from the data manager and moves its progress
 * subscription whenever another one arrives, while changes of the level number come from the
 * levels manager. OccupieFloorTimeView listens to one attributable and runs a tween from full to
 * empty when an occupied effect is added. Both remember the object they subscribed to, so
 * disabling detaches from that one even if the main reference has changed.
 */
#include "presentation/views/LevelViews.h"

#include <fmt/format.h>

#include <string_view>

#include "engine/core/Math.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/HotelAttributes.h"

namespace presentation {

// The fraction is rounded to a whole percent and not clamped: 0.456 gives "46%" and 1.2 gives
// "120%".
std::string ProgressText(float progress) { return fmt::format("{}%", engine::math::RoundToInt(progress * 100.0f)); }

void LevelProgressView::Construct(std::shared_ptr<frame::LevelsManager> levelsManager,
                                  std::shared_ptr<fundamentals::DataManager> dataManager) {
  _levelsManager = std::move(levelsManager);
  _dataManager = std::move(dataManager);
  // The controller may not be available yet; one that is published later arrives through
  // HandleDataReceiving.
  if (_dataManager)
    _levelController = _dataManager->GetDataRef<gameplay::LevelController>(gameplay::LevelController::DataId);
}

void LevelProgressView::Awake() {
  UiElement::Awake();
  // Has to be read before HandleLevelChanges first writes the label, because the placeholder is
  // lost from the label then.
  if (engine::ui::TextLabel* label = _levelLabel.Get()) _levelStartText = label->Text();
}

void LevelProgressView::OnEnable() {
  UiElement::OnEnable();
  if (_dataManager)
    _dataManager->SubscribeToDataUpdates<gameplay::LevelController>(
        gameplay::LevelController::DataId,
        fundamentals::DataManager::Handler::Bind<&LevelProgressView::HandleDataReceiving>(this));
  // Both displays are written once by hand here, since events raised while the view was disabled
  // did not reach it.
  HandleLevelChanges();
  if (gameplay::LevelController* controller = _levelController.Get()) {
    Watch(controller);
    HandleLevelProgress();
  }
  if (_levelsManager) _levelsManager->OnLevelProgressed.Subscribe<&LevelProgressView::HandleLevelChanges>(this);
}

void LevelProgressView::OnDisable() {
  UiElement::OnDisable();
  if (_dataManager)
    _dataManager->UnsubscribeToDataUpdates<gameplay::LevelController>(
        gameplay::LevelController::DataId,
        fundamentals::DataManager::Handler::Bind<&LevelProgressView::HandleDataReceiving>(this));
  StopWatching();
  if (_levelsManager) _levelsManager->OnLevelProgressed.Unsubscribe<&LevelProgressView::HandleLevelChanges>(this);
}

// The old controller is dropped before the new one is examined, or it would go on driving this
// view. A null value or one of another type leaves no controller, and the label and bar keep their
// last state.
void LevelProgressView::HandleDataReceiving(const fundamentals::DataManager::Value& value) {
  auto* controller = dynamic_cast<gameplay::LevelController*>(value.Get());
  StopWatching();
  _levelController = engine::Ref<gameplay::LevelController>(controller);
  if (!controller) return;
  Watch(controller);
  HandleLevelProgress();
}

void LevelProgressView::HandleLevelProgress() {
  gameplay::LevelController* controller = _levelController.Get();
  if (!controller) return;
  const float progress = controller->Progress();
  if (engine::ui::TextLabel* label = _progressLabel.Get()) label->SetText(ProgressText(progress));
  // The bar gets the unrounded fraction, so 0.456 fills it to 45.6 percent while the label reads
  // "46%".
  if (engine::ui::Image* bar = _progressBar.Get()) bar->SetFillAmount(progress);
}

void LevelProgressView::HandleLevelChanges() {
  engine::ui::TextLabel* label = _levelLabel.Get();
  if (!label || !_levelsManager) return;
  const std::string level = std::to_string(_levelsManager->CurrentLevel());
  // Starts from the saved text and not from the label's present one, so the placeholder is there
  // at each change: "Level <val>" gives "Level 3" and later "Level 4".
  std::string text = _levelStartText;
  static constexpr std::string_view kValue = "<val>";
  for (std::size_t at = text.find(kValue); at != std::string::npos; at = text.find(kValue, at + level.size()))
    text.replace(at, kValue.size(), level);
  label->SetText(text);
}

// Needs a non-null controller and an empty _watched. That field holds one controller, so watching
// a second without StopWatching would lose the first and leave its subscription in place.
void LevelProgressView::Watch(gameplay::LevelController* controller) {
  controller->OnProgressed.Subscribe<&LevelProgressView::HandleLevelProgress>(this);
  _watched = engine::Ref<gameplay::LevelController>(controller);
}

void LevelProgressView::StopWatching() {
  if (gameplay::LevelController* controller = _watched.Get())
    controller->OnProgressed.Unsubscribe<&LevelProgressView::HandleLevelProgress>(this);
  _watched.Reset();
}

void LevelProgressView::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_levelLabel", _levelLabel);
  archive.Field("_progressLabel", _progressLabel);
  archive.Field("_progressBar", _progressBar);
}

void OccupieFloorTimeView::OnEnable() {
  // The ring starts hidden and appears only when an effect is added while this component listens;
  // effects already on the floor are not looked up.
  SetContainerActive(false);
  if (fundamentals::IAttributable* floor = _floorAttributable.Get()) {
    floor->OnAttributeAdded.Subscribe<&OccupieFloorTimeView::HandleAttributeAdded>(this);
    _subscribed = _floorAttributable;
  }
}

void OccupieFloorTimeView::OnDisable() {
  if (fundamentals::IAttributable* floor = _subscribed.Get())
    floor->OnAttributeAdded.Unsubscribe<&OccupieFloorTimeView::HandleAttributeAdded>(this);
  _subscribed.Reset();
}

void OccupieFloorTimeView::HandleAttributeAdded(const fundamentals::TagPtr& tag,
                                                const fundamentals::AttributePtr& attribute) {
  // Both the tag and the attribute type must match, as the event reports other additions to the
  // floor as well. A null tag or attribute fails the cast and is ignored too.
  if (!dynamic_cast<const fundamentals::EffectsTag*>(tag.get())) return;
  auto* occupied = dynamic_cast<const gameplay::OccupiedEffectAttribute*>(attribute.get());
  if (!occupied) return;
  // The old countdown would hide the ring mid-stay and fight over the fill.
  _tween.Kill();
  engine::ui::Image* ring = _recoverFillImage.Get();
  // Filled before it is shown, so the empty ring left by the last countdown does not appear for a
  // moment.
  if (ring) ring->SetFillAmount(1);
  SetContainerActive(true);
  engine::Ref<engine::ui::Image> ringRef = _recoverFillImage;
  // The attribute's value is the duration. With linear easing a value of 8 leaves the ring half
  // full after 4, and at the end the container is hidden.
  _tween = engine::tween::To(*this, 1, 0, occupied->Value(),
                             [ringRef](float fill) {
                               // The image is looked up at each step through the captured Ref, so
                               // one destroyed during the countdown is skipped.
                               if (engine::ui::Image* image = ringRef.Get()) image->SetFillAmount(fill);
                             })
               .SetEase(engine::Ease::Linear)
               .OnComplete([this] { SetContainerActive(false); });
}

void OccupieFloorTimeView::SetContainerActive(bool active) {
  if (engine::GameObject* container = _container.Get()) container->SetActive(active);
}

void OccupieFloorTimeView::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_floorAttributable", _floorAttributable);
  archive.Field("_container", _container);
  archive.Field("_recoverFillImage", _recoverFillImage);
}

}  // namespace presentation
