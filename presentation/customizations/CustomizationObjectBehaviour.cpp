/*
 * Runs the customization screen while the player is at a customization space. Interplay starts the
 * Open coroutine, which waits for the screen, fills it, listens for a choice and disables input. A
 * choice and Break both end in Close, which undoes those steps. Construct must come first, since
 * Open stops at once without the UI manager or the customizations manager.
 */
#include "presentation/customizations/CustomizationObjectBehaviour.h"

#include "fundamentals/attributes/Tags.h"
#include "gameplay/customizations/CustomizationObjects.h"
#include "units/units/JoystickInput.h"

namespace presentation {

using gameplay::CustomizationOptionData;

void CustomizationObjectBehaviour::Construct(std::shared_ptr<UiManager> uiManager,
                                             std::shared_ptr<gameplay::CustomizationsManager> customizationsManager,
                                             std::shared_ptr<fundamentals::DataManager> dataManager) {
  _uiManager = std::move(uiManager);
  _customizationsManager = std::move(customizationsManager);
  _dataManager = std::move(dataManager);
}

void CustomizationObjectBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  auto* space = dynamic_cast<gameplay::CustomizationSpace*>(&interplayObject);
  if (!space) return;
  // The task is detached, so Interplay returns while the screen may still be on its way.
  Open(engine::Ref<gameplay::CustomizationObject>(space->GetCustomizationObject())).Forget();
}

engine::Task<void> CustomizationObjectBehaviour::Open(engine::Ref<gameplay::CustomizationObject> object) {
  if (!_uiManager || !_customizationsManager) co_return;
  // The behaviour can go away while the coroutine is suspended, so members are touched after the
  // wait only once this reference has been checked. The local copy of the manager keeps it alive
  // meanwhile.
  engine::Ref<CustomizationObjectBehaviour> self(this);
  std::shared_ptr<UiManager> ui = _uiManager;
  engine::Ref<CustomizationScreen> screen = co_await ui->ShowUiElement<CustomizationScreen>();
  if (!self || !screen) co_return;
  _customizationScreen = screen;

  const std::string kindId = object ? object->CustomizationDataId() : std::string();
  // Data of another class gives a null kind: the screen then shows no options and no first option
  // is stored.
  _customizationData = engine::Ref<gameplay::CustomizationData>(
      dynamic_cast<gameplay::CustomizationData*>(_customizationsManager->GetCustomizationData(kindId).Get()));
  screen->Initialize(_customizationData.Get());

  // The first option, stored without announcing it; a choice made earlier stays.
  if (gameplay::CustomizationData* kind = _customizationData.Get(); kind && !_customizationsManager->Options().contains(kindId)) {
    auto options = kind->GetAttributes<fundamentals::StaticsTag, CustomizationOptionData>();
    if (!options.empty())
      _customizationsManager->SetCustomizationOptionSilent(gameplay::StaticId(*kind), gameplay::StaticId(*options.front()));
  }

  screen->OnCustomizationOptionSelected.Subscribe<&CustomizationObjectBehaviour::OnCustomizationOptionSelectedHandler>(
      this);
  // The provider is kept so that Close enables the very one disabled here.
  if (_dataManager)
    _inputProvider = _dataManager->GetDataRef<units::IInputProvider>(units::JoystickInput::InputProviderId);
  if (units::IInputProvider* input = _inputProvider.Get()) input->DisableInput();
}

void CustomizationObjectBehaviour::OnCustomizationOptionSelectedHandler(fundamentals::IAttribute& attribute) {
  auto* option = dynamic_cast<CustomizationOptionData*>(&attribute);
  if (!option) return;
  // The choice is stored before Close, under the kind that Open looked up.
  if (gameplay::CustomizationData* kind = _customizationData.Get(); kind && _customizationsManager)
    _customizationsManager->SetCustomizationOption(gameplay::StaticId(*kind), gameplay::StaticId(*option));
  Close();
}

void CustomizationObjectBehaviour::Break(economy::IInterplayObject&) { Close(); }

void CustomizationObjectBehaviour::Close() {
  // Close can run twice, for example on a choice and again on Break. The first run resets both
  // references, so the second neither hides the screen nor enables input again.
  if (CustomizationScreen* screen = _customizationScreen.Get()) {
    screen->OnCustomizationOptionSelected
        .Unsubscribe<&CustomizationObjectBehaviour::OnCustomizationOptionSelectedHandler>(this);
    if (_uiManager) _uiManager->HideUiElement(engine::Ref<UiElement>(screen));
  }
  _customizationScreen.Reset();
  if (units::IInputProvider* input = _inputProvider.Get()) input->EnableInput();
  _inputProvider.Reset();
}

}  // namespace presentation
