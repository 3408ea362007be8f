#pragma once
// A selectable button: a screen element whose selected-state object is shown while it
// is selected. `_isSelected` only says whether it starts selected; the button never
// changes it.
#include "engine/scene/GameObject.h"
#include "presentation/screens/ISelectable.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

class Button : public UiElement, public virtual ISelectable {
 public:
  bool IsSelected() const override { return _isSelected; }
  // Shows the selected-state object, then raises OnSelected.
  void Select() override;
  // Hides the selected-state object, then raises OnDeselected.
  void Deselect() override;

  void Serialize(engine::Archive& archive) override;

 protected:
  engine::Ref<engine::GameObject> _selectedStateObject;
  bool _isSelected = false;
};

}  // namespace presentation
