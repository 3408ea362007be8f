/*
 * Keeps the list of elements placed in one container and registers that container with the
 * UiManager while it is enabled. Membership follows the element's own container setting:
 * AddElement sets it and then listens for changes, and a change takes the element off the list.
 * Hiding therefore only clears the setting and lets the notification do the removal.
 */
#include "presentation/screens/UiContainer.h"

#include <algorithm>

#include "engine/serialization/Archive.h"
#include "presentation/screens/UiManager.h"

namespace presentation {

namespace {
// Compares the exact run-time class, so asking for AbstractScreen does not match a
// NextLevelScreen. The null test comes first because typeid on a dereferenced null pointer throws.
bool IsOfClass(const UiElement* element, const std::type_info& type) {
  return element && typeid(*element) == type;
}
}  // namespace

// Needed before OnEnable; a container enabled without a manager is not registered until it is
// enabled again.
void UiContainer::Construct(std::shared_ptr<UiManager> uiManager) { _uiManager = std::move(uiManager); }

void UiContainer::OnEnable() {
  if (_uiManager) _uiManager->RegisterUiContainer(engine::Ref<UiContainer>(this));
}

void UiContainer::OnDisable() {
  if (_uiManager) _uiManager->UnregisterUiContainer(engine::Ref<UiContainer>(this));
}

void UiContainer::AddElement(UiElement& element) {
  auto same = [&](const engine::Ref<UiElement>& listed) { return listed.Get() == &element; };
  if (std::any_of(_elements.begin(), _elements.end(), same)) return;
  // Done before subscribing: the change makes a previous container drop the element, and this one
  // does not hear its own.
  element.SetContainer(engine::Ref<UiContainer>(this));
  element.OnContainerChanged.Subscribe<&UiContainer::OnElementContainerChanged>(this);
  _elements.emplace_back(&element);
}

void UiContainer::RemoveElement(UiElement& element) {
  auto same = [&](const engine::Ref<UiElement>& listed) { return listed.Get() == &element; };
  auto found = std::find_if(_elements.begin(), _elements.end(), same);
  if (found == _elements.end()) return;
  element.OnContainerChanged.Unsubscribe<&UiContainer::OnElementContainerChanged>(this);
  _elements.erase(found);
}

void UiContainer::OnElementContainerChanged(UiElement& element) { RemoveElement(element); }

void UiContainer::HideAllElements() { Hide(nullptr); }

void UiContainer::HideAllElementsOf(const std::type_info& elementType) { Hide(&elementType); }

void UiContainer::Hide(const std::type_info* elementType) {
  // Over a copy: each element leaves the list as it is hidden.
  std::vector<engine::Ref<UiElement>> present = _elements;
  for (const engine::Ref<UiElement>& listed : present) {
    UiElement* element = listed.Get();
    // Checked at each element's turn, as hiding one may have destroyed another.
    if (!element) continue;
    if (elementType && !IsOfClass(element, *elementType)) continue;
    element->SetContainer(nullptr);
  }
  // Elements destroyed while listed (e.g. with their scene) are dropped.
  std::erase_if(_elements, [](const engine::Ref<UiElement>& listed) { return !listed; });
}

// Returns the earliest added match, or null when there is none.
UiElement* UiContainer::FindElement(const std::type_info& elementType) const {
  for (const engine::Ref<UiElement>& listed : _elements)
    if (IsOfClass(listed.Get(), elementType)) return listed.Get();
  return nullptr;
}

void UiContainer::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  // The element list is run-time state and is not stored.
  archive.Field("_layerOrder", _layerOrder);
}

}  // namespace presentation
