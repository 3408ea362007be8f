/*
 * Moves a screen element into and out of containers by reparenting and switching its object, and
 * signals its release whenever it is disabled with auto-release on.
 */
#include "presentation/screens/UiElement.h"

#include "engine/serialization/Archive.h"
#include "presentation/screens/UiContainer.h"

namespace presentation {

engine::GameObject* UiElement::AssetObject() const {
  // Before its creation step (an element made inactive) it still names its object.
  if (engine::GameObject* own = _gameObject.Get()) return own;
  return &GetGameObject();
}

void UiElement::Awake() { _gameObject = engine::Ref<engine::GameObject>(&GetGameObject()); }

void UiElement::OnDisable() {
  units::Interactable::OnDisable();
  if (_autoRelease) OnReleased.Raise(*this);
}

// Only raises the signal: the element is neither deactivated nor detached here.
void UiElement::Release() { OnReleased.Raise(*this); }

void UiElement::SetContainer(engine::Ref<UiContainer> container) {
  // Stored before the activity changes, because SetActive(false) can raise OnReleased from
  // OnDisable, and a handler reading Container() then should already see the new value.
  _container = container;
  engine::GameObject& self = GetGameObject();
  if (UiContainer* target = container.Get()) {
    GetTransform().SetParent(&target->GetTransform(), false);
    if (!self.ActiveInHierarchy()) SetActive(true);
  } else {
    GetTransform().SetParent(nullptr, false);
    if (self.ActiveInHierarchy()) SetActive(false);
  }
  OnContainerChanged.Raise(*this);
}

void UiElement::Serialize(engine::Archive& archive) {
  units::Interactable::Serialize(archive);
  archive.Field("_autoRelease", _autoRelease);
}

}  // namespace presentation
