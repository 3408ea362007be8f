/*
 * Shows the options of a customization kind as buttons and carries a click upwards. A pointer
 * click makes the button raise its option, the screen's handler receives it, and the screen raises
 * it again as its own event. OnEnable must run before Initialize, because it hides the buttons
 * that Initialize then activates one by one. Both classes subscribe on enabling and unsubscribe on
 * disabling.
 */
#include "presentation/customizations/CustomizationScreen.h"

#include <fmt/format.h>

#include "economy/rewards/Rewards.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/Tags.h"

namespace presentation {

using fundamentals::StaticsTag;
using gameplay::CustomizationOptionData;

// ---------------------------------------------------------------- buttons

void CustomizationButton::OnEnable() {
  OnPointerClick.Subscribe<&CustomizationButton::OnPointerClickHandler>(this);
  units::Interactable::OnEnable();
}

void CustomizationButton::OnDisable() {
  // Pairs with OnEnable; without it, a button enabled a second time would be subscribed twice and
  // raise its option twice per click.
  OnPointerClick.Unsubscribe<&CustomizationButton::OnPointerClickHandler>(this);
  UiElement::OnDisable();
}

void CustomizationButton::OnPointerClickHandler() {
  // A click before Initialize has supplied an option raises nothing.
  if (CustomizationOptionData* option = _customizationOptionData.Get()) OnCustomizationOptionSelected.Raise(*option);
}

void CustomizationButton::Initialize(fundamentals::IAttribute& attribute) {
  auto* option = dynamic_cast<CustomizationOptionData*>(&attribute);
  // An attribute of another class leaves the earlier option and picture in place.
  if (!option) return;
  _customizationOptionData = engine::Ref<CustomizationOptionData>(option);
  auto sprite = option->GetAttribute<StaticsTag, fundamentals::SpriteAttribute>();
  // The empty sprite is written on purpose, so a reused button does not keep the picture of its
  // previous option.
  if (engine::ui::Image* image = _image.Get()) image->SetSprite(sprite ? sprite->Value() : fundamentals::SpriteRef());
}

void CustomizationButton::Serialize(engine::Archive& archive) {
  Button::Serialize(archive);
  archive.Field("_image", _image);
  archive.Field("_customizationOptionData", _customizationOptionData);
}

void FloorCustomizationButton::Initialize(fundamentals::IAttribute& attribute) {
  CustomizationButton::Initialize(attribute);
  // The cast is repeated because the base method returns nothing to tell whether it accepted the
  // attribute.
  auto* option = dynamic_cast<CustomizationOptionData*>(&attribute);
  if (!option) return;
  if (engine::ui::TextLabel* label = _capacityLabel.Get()) {
    auto capacity = option->GetAttribute<StaticsTag, fundamentals::CapacityAttribute>();
    // A capacity of 4 reads "x4".
    label->SetText(capacity ? fmt::format("x{}", capacity->Value()) : std::string("x"));
  }
  if (engine::ui::TextLabel* label = _profitLabel.Get()) {
    auto reward = option->GetAttribute<StaticsTag, economy::RewardAttribute>();
    // Only an ItemReward has an amount to show; a missing reward or one of another class gives
    // null here. An amount of 25 reads "x25".
    auto* item = reward ? dynamic_cast<economy::ItemReward*>(reward->Value().get()) : nullptr;
    // Written either way: a pooled screen must not show an earlier option's profit.
    label->SetText(item ? fmt::format("x{}", item->Amount()) : std::string("x"));
  }
}

void FloorCustomizationButton::Serialize(engine::Archive& archive) {
  CustomizationButton::Serialize(archive);
  archive.Field("_capacityLabel", _capacityLabel);
  archive.Field("_profitLabel", _profitLabel);
}

// ---------------------------------------------------------------- screen

void CustomizationScreen::OnEnable() {
  for (const auto& entry : _customizationButtons) {
    CustomizationButton* button = entry.Get();
    if (!button) continue;
    button->GetGameObject().SetActive(false);
    // Hidden buttons are subscribed too, because Initialize activates them later without
    // subscribing.
    button->OnCustomizationOptionSelected.Subscribe<&CustomizationScreen::HandleOptionSelected>(this);
  }
  units::Interactable::OnEnable();
}

void CustomizationScreen::OnDisable() {
  for (const auto& entry : _customizationButtons)
    if (CustomizationButton* button = entry.Get())
      button->OnCustomizationOptionSelected.Unsubscribe<&CustomizationScreen::HandleOptionSelected>(this);
  UiElement::OnDisable();
}

void CustomizationScreen::Initialize(fundamentals::IData* data) {
  auto* kind = dynamic_cast<gameplay::CustomizationData*>(data);
  // Null data or data of another class leaves the buttons as OnEnable set them, all hidden.
  if (!kind) return;
  std::size_t i = 0;
  for (const auto& option : kind->GetAttributes<StaticsTag, CustomizationOptionData>()) {
    // With five options and three buttons, the loop stops when i reaches 3, and the last two
    // options are not shown.
    if (i >= _customizationButtons.size()) break;
    if (CustomizationButton* button = _customizationButtons[i].Get()) {
      button->GetGameObject().SetActive(true);
      button->Initialize(*option);
    }
    // The index advances past an empty entry as well, so its option is skipped rather than moved
    // to the next button. With entry 1 empty, options 0 and 2 are shown.
    ++i;
  }
}

void CustomizationScreen::HandleOptionSelected(fundamentals::IAttribute& option) {
  // Forwarding lets a listener subscribe to the screen alone instead of to each button.
  OnCustomizationOptionSelected.Raise(option);
}

void CustomizationScreen::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_customizationButtons", _customizationButtons);
}

}  // namespace presentation
