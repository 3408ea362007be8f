/*
 * Turns a click on its button into a request for the next level. Loading is left to whoever
 * listens to the event.
 */
#include "presentation/screens/NextLevelScreen.h"

#include "engine/serialization/Archive.h"

namespace presentation {

void NextLevelScreen::OnEnable() {
  AbstractScreen::OnEnable();
  if (Button* button = _button.Get()) button->OnPointerClick.Subscribe<&NextLevelScreen::HandleButtonClick>(this);
}

void NextLevelScreen::OnDisable() {
  AbstractScreen::OnDisable();
  // Looked up afresh, since the button may have been destroyed after OnEnable subscribed to it.
  if (Button* button = _button.Get()) button->OnPointerClick.Unsubscribe<&NextLevelScreen::HandleButtonClick>(this);
}

void NextLevelScreen::HandleButtonClick() { OnLoadLevelRequested.Raise(); }

void NextLevelScreen::Serialize(engine::Archive& archive) {
  AbstractScreen::Serialize(archive);
  archive.Field("_button", _button);
}

}  // namespace presentation
