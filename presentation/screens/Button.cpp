/*
 * Shows or hides a button's selected look and tells listeners about it. The state object is
 * optional: without one the events are still raised, so a group handler keeps working.
 */
#include "presentation/screens/Button.h"

#include "engine/serialization/Archive.h"

namespace presentation {

void Button::Select() {
  if (engine::GameObject* state = _selectedStateObject.Get()) state->SetActive(true);
  OnSelected.Raise(*this);
}

void Button::Deselect() {
  if (engine::GameObject* state = _selectedStateObject.Get()) state->SetActive(false);
  OnDeselected.Raise(*this);
}

void Button::Serialize(engine::Archive& archive) {
  UiElement::Serialize(archive);
  archive.Field("_selectedStateObject", _selectedStateObject);
  archive.Field("_isSelected", _isSelected);
}

}  // namespace presentation
