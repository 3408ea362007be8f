/*
 * Fills one upgrade row from the upgrades manager and turns a press of its button into a purchase.
 * CharacteristicUpgradeView::Initialize starts Refresh, which waits for a later frame and for the
 * manager, picks the next or else the current level data, and hands it to UpgradeView::Initialize
 * before writing the two value labels. The concrete views differ in the attribute that ValueOf
 * reads, and the building speed view also in the text around its next value. A successful press
 * starts a new refresh.
 */
#include "presentation/upgrades/UpgradeViews.h"

#include <utility>

#include "engine/async/Wait.h"
#include "engine/core/NumberText.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "units/units/UnitAttributes.h"

namespace presentation {

using engine::Ref;
using fundamentals::CharacteristicsTag;
using fundamentals::IAttributable;
using fundamentals::StaticsTag;

namespace {

constexpr const char* kMax = "MAX";

void SetText(const Ref<engine::ui::TextLabel>& label, const std::string& text) {
  if (engine::ui::TextLabel* live = label.Get()) live->SetText(text);
}

std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& value) {
  // The search resumes behind the inserted value, so a value that itself contains the pattern is
  // not replaced again and the loop ends.
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + value.size()))
    text.replace(at, pattern.size(), value);
  return text;
}

}  // namespace

// ---------------------------------------------------------------- UpgradeView

void UpgradeView::OnEnable() {
  UiElement::OnEnable();
  // The button listened to is kept apart from _button, so OnDisable detaches from this one even if
  // _button is reassigned in between.
  _subscribed = _button;
  if (Button* button = _subscribed.Get()) button->OnPointerClick.Subscribe<&UpgradeView::ButtonClicked>(this);
}

void UpgradeView::OnDisable() {
  UiElement::OnDisable();
  if (Button* button = _subscribed.Get()) button->OnPointerClick.Unsubscribe<&UpgradeView::ButtonClicked>(this);
  _subscribed.Reset();
}

void UpgradeView::Initialize(fundamentals::IData* data) {
  auto* attributable = dynamic_cast<IAttributable*>(data);
  if (!attributable) return;
  _data = Ref<fundamentals::IData>(data);
  if (engine::ui::Image* icon = _icon.Get()) {
    auto sprite = attributable->GetAttribute<StaticsTag, fundamentals::SpriteAttribute>();
    icon->SetSprite(sprite ? sprite->Value() : nullptr);
  }
  auto name = attributable->GetAttribute<StaticsTag, fundamentals::NameAttribute>();
  SetText(_nameLabel, name ? name->Value() : std::string());
  auto level = attributable->GetAttribute<StaticsTag, fundamentals::LevelAttribute>();
  // Data without a level attribute leaves just the word and its trailing space.
  SetText(_levelLabel, "Level " + (level ? std::to_string(level->Value()) : std::string()));
  if (PriceView* price = _priceView.Get()) price->Initialize(data);
}

void UpgradeView::HandleButtonClick() { OnUpgradeRequested.Raise(_data.Get()); }

void UpgradeView::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_icon", _icon);
  archive.Field("_nameLabel", _nameLabel);
  archive.Field("_levelLabel", _levelLabel);
  archive.Field("_priceView", _priceView);
  archive.Field("_button", _button);
}

// ---------------------------------------------------------------- the value views

void CharacteristicUpgradeView::Construct(std::shared_ptr<economy::UpgradesManager> upgradesManager) {
  _upgradesManager = std::move(upgradesManager);
}

void CharacteristicUpgradeView::Initialize(Ref<IAttributable> attributable) {
  _attributable = attributable;
  // Not a routine of the object: a refresh asked for still writes after a hide.
  Refresh(std::move(attributable)).Forget();
}

// The do-while waits at least one frame even when the manager is already there, then polls once
// per frame until it is. The view may be destroyed during a wait, so self is checked after each
// one, before any member is touched.
engine::Task<void> CharacteristicUpgradeView::Refresh(Ref<IAttributable> attributable) {
  Ref<CharacteristicUpgradeView> self(this);
  do {
    co_await engine::NextFrame();
    if (!self) co_return;
  } while (!_upgradesManager);

  auto* next = dynamic_cast<economy::UpgradeData*>(_upgradesManager->GetNextUpgradeData(_upgradeKey).Get());
  auto* current = dynamic_cast<economy::UpgradeData*>(_upgradesManager->GetUpgradeData(_upgradeKey).Get());
  IAttributable* shown = attributable.Get();
  const double value = shown ? ValueOf(*shown) : 0.0;
  if (next) {
    UpgradeView::Initialize(next);
    // The level data holds an increment, not a total. With a current value of 1.004 and an
    // increment of 0.004 the labels read "1" and "1.01", because 1.008 is rounded only after the
    // sum.
    const double added = ValueOf(*next);
    SetText(_currentValueLabel, engine::TwoDecimalsText(value));
    SetText(_nextValueLabel, NextValueText(engine::TwoDecimalsText(value + added)));
  } else if (current) {
    UpgradeView::Initialize(current);
    SetText(_currentValueLabel, engine::TwoDecimalsText(value));
    SetText(_nextValueLabel, NextValueText(kMax));
    // This has to follow UpgradeView::Initialize, which has just written the level number and the
    // numeric price that these two lines replace.
    SetText(_levelLabel, std::string("Level ") + kMax);
    if (PriceView* price = _priceView.Get()) price->Initialize(kMax, true);
  }
}

// TryUpgrade runs handlers that might destroy the view, hence the checks of self. Initialize only
// schedules the refresh, so _data is still the level shown at the press when the event is raised
// below.
void CharacteristicUpgradeView::HandleButtonClick() {
  Ref<CharacteristicUpgradeView> self(this);
  if (_upgradesManager && _upgradesManager->TryUpgrade(_upgradeKey)) {
    if (!self) return;
    Initialize(_attributable);
  }
  if (self) OnUpgradeRequested.Raise(_data.Get());
}

void CharacteristicUpgradeView::Serialize(engine::Archive& archive) {
  UpgradeView::Serialize(archive);
  archive.Field("_upgradeKey", _upgradeKey);
  archive.Field("_currentValueLabel", _currentValueLabel);
  archive.Field("_nextValueLabel", _nextValueLabel);
}

double MovementSpeedUpgradeView::ValueOf(IAttributable& attributable) const {
  auto speed = attributable.GetAttribute<CharacteristicsTag, units::MovementSpeedAttribute>();
  return speed ? speed->Value() : 0.0;
}

double CapacityUpgradeView::ValueOf(IAttributable& attributable) const {
  auto capacity = attributable.GetAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>();
  return capacity ? capacity->MaxValue() : 0.0;
}

void BuildingSpeedUpgradeView::Construct(std::shared_ptr<economy::UpgradesManager> upgradesManager) {
  CharacteristicUpgradeView::Construct(std::move(upgradesManager));
  // The authored text must be read before a refresh overwrites the label, since the "<val>"
  // placeholder is gone after that.
  if (engine::ui::TextLabel* label = _nextValueLabel.Get()) _nextValueStartText = label->Text();
}

double BuildingSpeedUpgradeView::ValueOf(IAttributable& attributable) const {
  auto multiplier = attributable.GetAttribute<CharacteristicsTag, units::BuildingSpeedMultiplier>();
  return multiplier ? multiplier->Value() : 0.0;
}

std::string BuildingSpeedUpgradeView::NextValueText(const std::string& number) const {
  // The number can also be "MAX": an authored "x<val>" becomes "x1.5" on the way up and "xMAX" at
  // the last level.
  return ReplaceAll(_nextValueStartText, "<val>", number);
}

}  // namespace presentation
