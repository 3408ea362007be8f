#pragma once
// The customization screen: the options of one customizable kind as a row of picture
// buttons; a pressed button's option is raised as the screen's choice.
//
// Promises:
// - Enabled, the screen deactivates every button and listens to each; Initialize with a
//   CustomizationData gives option i to button i (activating it) while buttons remain,
//   so extra options are left out and extra buttons stay inactive. Disabling drops the
//   buttons and releases the screen to its pool.
// - A button raises its option on a click. Initialize shows the option's sprite (none
//   without one); the floor button's labels read "x" and the option's capacity, and "x"
//   and the amount of its item reward: a label without its value reads "x" alone, so a
//   pooled screen shows nothing of an earlier option.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "fundamentals/attributes/IAttribute.h"
#include "gameplay/customizations/Customizations.h"
#include "presentation/screens/Button.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

using OptionEvent = engine::Event<fundamentals::IAttribute&>;

class CustomizationButton : public Button {
 public:
  OptionEvent OnCustomizationOptionSelected;

  virtual void Initialize(fundamentals::IAttribute& attribute);
  void OnPointerClickHandler();

  gameplay::CustomizationOptionData* Option() const { return _customizationOptionData.Get(); }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::Image> _image;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  engine::Ref<gameplay::CustomizationOptionData> _customizationOptionData;
};

class FloorCustomizationButton : public CustomizationButton {
 public:
  void Initialize(fundamentals::IAttribute& attribute) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::TextLabel> _capacityLabel;
  engine::Ref<engine::ui::TextLabel> _profitLabel;
};

class CustomizationScreen : public UiElement {
 public:
  OptionEvent OnCustomizationOptionSelected;

  void Initialize(fundamentals::IData* data);
  void HandleOptionSelected(fundamentals::IAttribute& option);

  const std::vector<engine::Ref<CustomizationButton>>& Buttons() const { return _customizationButtons; }
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<CustomizationButton>> _customizationButtons;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace presentation
