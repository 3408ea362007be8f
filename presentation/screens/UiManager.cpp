/*
 * Keeps the registered screen containers and passes hide requests on to them. The list holds
 * references that can go dead, so the loops that act on containers go through Live, which filters
 * them into a copy; a container that registers or unregisters meanwhile does not disturb the loop.
 * Hiding one element goes through its own SetContainer, not through the list.
 */
#include "presentation/screens/UiManager.h"

#include <algorithm>

namespace presentation {

void UiManager::Construct(engine::di::Named<"uiConfig", engine::Ref<UiConfig>> uiConfig,
                          std::shared_ptr<frame::AssetsManager> assetsManager) {
  _uiConfig = uiConfig.Value();
  _assetsManager = std::move(assetsManager);
}

bool UiManager::IsRegistered(const UiContainer* container) const {
  if (!container) return false;
  return std::any_of(_uiContainers.begin(), _uiContainers.end(),
                     [&](const engine::Ref<UiContainer>& listed) { return listed.Get() == container; });
}

void UiManager::RegisterUiContainer(engine::Ref<UiContainer> container) {
  // A second registration is ignored, so a container keeps its first place in the order that
  // GetUiContainer searches.
  if (!container || IsRegistered(container.Get())) return;
  _uiContainers.push_back(std::move(container));
}

void UiManager::UnregisterUiContainer(engine::Ref<UiContainer> container) {
  if (!container) return;
  std::erase_if(_uiContainers, [&](const engine::Ref<UiContainer>& listed) { return listed.Get() == container.Get(); });
}

std::vector<engine::Ref<UiContainer>> UiManager::Live() const {
  std::vector<engine::Ref<UiContainer>> live;
  for (const engine::Ref<UiContainer>& listed : _uiContainers)
    if (listed) live.push_back(listed);
  return live;
}

engine::Ref<UiContainer> UiManager::GetUiContainer(int layerOrder) const {
  std::vector<engine::Ref<UiContainer>> live = Live();
  for (const engine::Ref<UiContainer>& container : live)
    if (container->LayerOrder() == layerOrder) return container;
  // With layers 3 and 1 registered in that order, asking for 1 gives the second container, while
  // asking for 2 falls back to layer 3.
  if (!live.empty()) return live.front();
  return {};
}

void UiManager::HideUiElement(engine::Ref<UiElement> element) {
  if (UiElement* target = element.Get()) target->SetContainer(nullptr);
}

void UiManager::HideAllUiElements() {
  for (const engine::Ref<UiContainer>& container : Live()) container->HideAllElements();
}

void UiManager::HideAllUiElements(engine::Ref<UiContainer> container) {
  // IsRegistered is false for null, so it also guards the dereference.
  if (IsRegistered(container.Get())) container->HideAllElements();
}

}  // namespace presentation
