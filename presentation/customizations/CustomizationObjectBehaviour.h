#pragma once
// The player's interplay behaviour for customization spaces: meeting one shows the
// customization screen with the options of the space's object and switches the
// player's input off; choosing an option stores and announces it; choosing and
// leaving (Break) hide the screen and switch the input on again.
//
// Promises:
// - Interplay shows a new screen each time it runs, so its controller is to be fed by
//   a trigger provider (once per entry), not a continuous one.
// - Opening stores the kind's first option silently only when nothing is stored for
//   that kind: walking in again and leaving keeps the earlier choice.
#include <memory>

#include "economy/interplay/InterplayBehaviour.h"
#include "engine/async/Task.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/customizations/CustomizationObjects.h"
#include "gameplay/customizations/Customizations.h"
#include "presentation/customizations/CustomizationScreen.h"
#include "presentation/screens/UiManager.h"
#include "units/units/IInputProvider.h"

namespace presentation {

class CustomizationObjectBehaviour : public economy::InterplayBehaviour {
 public:
  void Construct(std::shared_ptr<UiManager> uiManager,
                 std::shared_ptr<gameplay::CustomizationsManager> customizationsManager,
                 std::shared_ptr<fundamentals::DataManager> dataManager);

  void Interplay(economy::IInterplayObject& interplayObject) override;
  void Break(economy::IInterplayObject& interplayObject) override;
  void OnCustomizationOptionSelectedHandler(fundamentals::IAttribute& attribute);

  CustomizationScreen* Screen() const { return _customizationScreen.Get(); }

 private:
  engine::Task<void> Open(engine::Ref<gameplay::CustomizationObject> object);
  void Close();

  std::shared_ptr<UiManager> _uiManager;
  std::shared_ptr<gameplay::CustomizationsManager> _customizationsManager;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<CustomizationScreen> _customizationScreen;
  engine::Ref<gameplay::CustomizationData> _customizationData;
  engine::Ref<units::IInputProvider> _inputProvider;
};

}  // namespace presentation
