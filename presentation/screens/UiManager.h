#pragma once
// The screen manager: shows screen elements by class in layered containers and hides
// them again. Elements come from their contracts in the screen configuration through
// the asset manager, so a hidden element that released itself is reused by the next
// show of its asset.
//
// Element classes are matched exactly (the run-time class, not a subclass). Each typed
// operation takes an optional element class; without it, T is the class.
//
// Promises:
// - A show completes with the element (empty if none could be made) after placing it
//   into the container and raising OnUiElementDisplayed. A show of a class without a
//   contract ends with the asset pipeline's error, raising nothing. A show into an
//   unregistered container completes empty and requests nothing.
// - GetUiContainer(layer): the first registered container of that layer, else the
//   first registered container, else empty.
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "frame/assets/AssetsManager.h"
#include "presentation/screens/UiConfig.h"
#include "presentation/screens/UiContainer.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

class UiManager : public engine::di::IInitializable {
 public:
  static constexpr int kDefaultLayer = 1;

  engine::Event<UiElement&> OnUiElementDisplayed;

  void Construct(engine::di::Named<"uiConfig", engine::Ref<UiConfig>> uiConfig,
                 std::shared_ptr<frame::AssetsManager> assetsManager);
  void Initialize() override {}

  void RegisterUiContainer(engine::Ref<UiContainer> container);
  void UnregisterUiContainer(engine::Ref<UiContainer> container);
  engine::Ref<UiContainer> GetUiContainer(int layerOrder) const;
  const std::vector<engine::Ref<UiContainer>>& UiContainers() const { return _uiContainers; }
  bool IsRegistered(const UiContainer* container) const;

  template <class T = UiElement>
  engine::Task<engine::Ref<T>> ShowUiElement(const std::type_info* elementType = nullptr) {
    return ShowUiElement<T>(kDefaultLayer, elementType);
  }
  template <class T = UiElement>
  engine::Task<engine::Ref<T>> ShowUiElement(int layerOrder, const std::type_info* elementType = nullptr);
  template <class T = UiElement>
  engine::Task<engine::Ref<T>> ShowUiElement(engine::Ref<UiContainer> container,
                                             const std::type_info* elementType = nullptr);

  void HideUiElement(engine::Ref<UiElement> element);
  void HideAllUiElements();
  void HideAllUiElements(engine::Ref<UiContainer> container);
  template <class T = UiElement>
  void HideAllUiElements(const std::type_info* elementType = nullptr) {
    for (const engine::Ref<UiContainer>& container : Live()) container->HideAllElementsOf(ClassOf<T>(elementType));
  }
  template <class T = UiElement>
  void HideAllUiElements(engine::Ref<UiContainer> container, const std::type_info* elementType = nullptr) {
    if (IsRegistered(container.Get())) container->HideAllElementsOf(ClassOf<T>(elementType));
  }

  template <class T = UiElement>
  bool ContainsUiElement(const std::type_info* elementType = nullptr) const {
    return static_cast<bool>(GetUiElement<T>(elementType));
  }
  template <class T = UiElement>
  bool ContainsUiElement(engine::Ref<UiContainer> container, const std::type_info* elementType = nullptr) const {
    return static_cast<bool>(GetUiElement<T>(std::move(container), elementType));
  }
  // The first element of the class, searching the containers in registration order.
  template <class T = UiElement>
  engine::Ref<T> GetUiElement(const std::type_info* elementType = nullptr) const {
    for (const engine::Ref<UiContainer>& container : Live())
      if (engine::Ref<T> found = container->GetElement<T>(elementType)) return found;
    return {};
  }
  template <class T = UiElement>
  engine::Ref<T> GetUiElement(engine::Ref<UiContainer> container, const std::type_info* elementType = nullptr) const {
    if (!container) return {};
    return container->GetElement<T>(elementType);
  }

 private:
  template <class T>
  static const std::type_info& ClassOf(const std::type_info* elementType) {
    return elementType ? *elementType : typeid(T);
  }
  // The registered containers still alive, in registration order.
  std::vector<engine::Ref<UiContainer>> Live() const;
  template <class T>
  engine::Task<engine::Ref<T>> Show(engine::Ref<UiContainer> container, int layerOrder, bool toContainer,
                                    const std::type_info* elementType);

  engine::Ref<UiConfig> _uiConfig;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::vector<engine::Ref<UiContainer>> _uiContainers;
};

template <class T>
engine::Task<engine::Ref<T>> UiManager::ShowUiElement(int layerOrder, const std::type_info* elementType) {
  return Show<T>({}, layerOrder, false, elementType);
}

template <class T>
engine::Task<engine::Ref<T>> UiManager::ShowUiElement(engine::Ref<UiContainer> container,
                                                      const std::type_info* elementType) {
  return Show<T>(std::move(container), 0, true, elementType);
}

template <class T>
engine::Task<engine::Ref<T>> UiManager::Show(engine::Ref<UiContainer> container, int layerOrder, bool toContainer,
                                             const std::type_info* elementType) {
  static_assert(std::is_base_of_v<UiElement, T>, "screen elements derive from UiElement");
  if (toContainer && !IsRegistered(container.Get())) co_return engine::Ref<T>();
  if (!_assetsManager) throw std::logic_error("UiManager: no assets manager");

  engine::Ref<UiConfig::Contract> contract;
  if (UiConfig* config = _uiConfig.Get()) contract = config->GetUiElementContract<T>(elementType);
  engine::Ref<UiManager> self(this);
  engine::Task<engine::Ref<T>> pending = _assetsManager->GetAsset<T>(frame::ContractRef(contract.Get()));
  engine::Ref<T> element = co_await pending;
  if (!self) co_return element;

  UiElement* shown = element.Get();
  if (!shown) co_return element;
  engine::Ref<UiContainer> target = toContainer ? container : GetUiContainer(layerOrder);
  if (UiContainer* into = target.Get()) into->AddElement(*shown);
  OnUiElementDisplayed.Raise(*shown);
  co_return element;
}

}  // namespace presentation
