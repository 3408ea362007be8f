#pragma once
// The views of the player upgrades screen: one per upgrade ladder, showing the level
// to buy (icon, name, "Level n", price), the current value and the value after the
// purchase, and a buy button.
//
// Promises:
// - A view's Initialize(object) writes nothing within the call: its labels are written
//   on a later frame, once the upgrades manager is there, from the manager's state at
//   that moment (so of several refreshes waiting at once the last one leaves the
//   current values).
// - Numbers: two decimals, halves to even, no trailing zeros (TwoDecimalsText); the
//   next value is the current one plus the next level's, summed before rounding.
// - At the last level: the current value, "MAX" as the next value, "Level MAX" and a
//   "MAX" price in the available colour. A key without a ladder shows nothing.
// - The buy button buys through the upgrades manager (whose handlers have merged the
//   level into their targets when it returns), refreshes the view when that worked
//   and, in every case, raises OnUpgradeRequested with the level data it showed.
#include <memory>
#include <string>

#include "economy/upgrades/Upgrades.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/attributes/IData.h"
#include "presentation/screens/Button.h"
#include "presentation/screens/UiElement.h"
#include "presentation/views/ItemViews.h"

namespace presentation {

class UpgradeView : public UiElement {
 public:
  engine::Event<fundamentals::IData*> OnUpgradeRequested;

  // Icon, name, "Level " and the level number, and price of the level data; data that
  // is not attributable changes nothing.
  virtual void Initialize(fundamentals::IData* data);
  virtual void HandleButtonClick();

  fundamentals::IData* Data() const { return _data.Get(); }
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::TextLabel> _nameLabel;
  engine::Ref<engine::ui::TextLabel> _levelLabel;
  engine::Ref<PriceView> _priceView;
  engine::Ref<Button> _button;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  engine::Ref<fundamentals::IData> _data;

 private:
  void ButtonClicked() { HandleButtonClick(); }
  engine::Ref<Button> _subscribed;
};

// What the three concrete views share: the ladder key, the two value labels, the
// manager and the object shown. A concrete view says which value it reads.
class CharacteristicUpgradeView : public UpgradeView {
 public:
  using UpgradeView::Initialize;

  void Construct(std::shared_ptr<economy::UpgradesManager> upgradesManager);
  // Shows the ladder of `_upgradeKey` for the object, on a later frame.
  void Initialize(engine::Ref<fundamentals::IAttributable> attributable);
  void HandleButtonClick() override;

  fundamentals::IAttributable* Attributable() const { return _attributable.Get(); }
  void Serialize(engine::Archive& archive) override;

  std::string _upgradeKey;
  engine::Ref<engine::ui::TextLabel> _currentValueLabel;
  engine::Ref<engine::ui::TextLabel> _nextValueLabel;

 protected:
  // The value under the attributable's CharacteristicsTag; 0 without the attribute.
  virtual double ValueOf(fundamentals::IAttributable& attributable) const = 0;
  virtual std::string NextValueText(const std::string& number) const { return number; }

  std::shared_ptr<economy::UpgradesManager> _upgradesManager;
  engine::Ref<fundamentals::IAttributable> _attributable;

 private:
  engine::Task<void> Refresh(engine::Ref<fundamentals::IAttributable> attributable);
};

// The player's MovementSpeedAttribute.
class MovementSpeedUpgradeView : public CharacteristicUpgradeView {
 protected:
  double ValueOf(fundamentals::IAttributable& attributable) const override;
};

// The maximum of the container's CapacityAttribute.
class CapacityUpgradeView : public CharacteristicUpgradeView {
 protected:
  double ValueOf(fundamentals::IAttributable& attributable) const override;
};

// The player's BuildingSpeedMultiplier; the next value goes into the next-value
// label's authored text, in place of "<val>".
class BuildingSpeedUpgradeView : public CharacteristicUpgradeView {
 public:
  void Construct(std::shared_ptr<economy::UpgradesManager> upgradesManager);
  const std::string& NextValueStartText() const { return _nextValueStartText; }

 protected:
  double ValueOf(fundamentals::IAttributable& attributable) const override;
  std::string NextValueText(const std::string& number) const override;

  std::string _nextValueStartText;
};

}  // namespace presentation
