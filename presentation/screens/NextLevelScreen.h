#pragma once
// The screen that offers the next level: pressing its button raises
// OnLoadLevelRequested. It listens to the button only while it is enabled, so a
// hidden (pooled) screen requests nothing.
#include "engine/core/Event.h"
#include "presentation/screens/AbstractScreen.h"
#include "presentation/screens/Button.h"

namespace presentation {

class NextLevelScreen : public AbstractScreen {
 public:
  engine::Event<> OnLoadLevelRequested;

  void HandleButtonClick();

  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  engine::Ref<Button> _button;
};

}  // namespace presentation
