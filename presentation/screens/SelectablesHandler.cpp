/*
 * Reacts to a member's selection by deselecting the previous one and remembering the new. It never
 * calls Select itself, and it listens only while enabled.
 */
#include "presentation/screens/SelectablesHandler.h"

#include "engine/serialization/Archive.h"

namespace presentation {

void SelectablesHandler::OnEnable() {
  for (const engine::Ref<ISelectable>& member : _selectables) {
    ISelectable* selectable = member.Get();
    if (!selectable) continue;
    // No early exit: if the second and third members both report selected, the third stays
    // current. If none does, the earlier value is kept.
    if (selectable->IsSelected()) _currentSelectable = member;
    selectable->OnSelected.Subscribe<&SelectablesHandler::OnSelectedHandler>(this);
  }
}

void SelectablesHandler::OnDisable() {
  for (const engine::Ref<ISelectable>& member : _selectables)
    if (ISelectable* selectable = member.Get())
      selectable->OnSelected.Unsubscribe<&SelectablesHandler::OnSelectedHandler>(this);
}

void SelectablesHandler::OnSelectedHandler(ISelectable& element) {
  // Must come before the assignment, or the newcomer would be the one deselected.
  if (ISelectable* current = _currentSelectable.Get()) current->Deselect();
  _currentSelectable = engine::Ref<ISelectable>(&element);
}

void SelectablesHandler::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_selectables", _selectables);
  archive.Field("_currentSelectable", _currentSelectable);
}

}  // namespace presentation
