#pragma once
// A place in the user interface with a layer number, into which the screen manager
// puts screen elements. It is registered with the manager while it is enabled.
//
// Promises: an element is listed once, in the order added, and leaves the list as
// soon as it is given any other container (or none).
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

class UiManager;

class UiContainer : public engine::Component {
 public:
  void Construct(std::shared_ptr<UiManager> uiManager);

  int LayerOrder() const { return _layerOrder; }
  void SetLayerOrder(int layerOrder) { _layerOrder = layerOrder; }
  const std::vector<engine::Ref<UiElement>>& Elements() const { return _elements; }

  void AddElement(UiElement& element);
  void RemoveElement(UiElement& element);

  void HideAllElements();
  // The elements of exactly the class (given, or T).
  template <class T = UiElement>
  void HideAllElements(const std::type_info* elementType = nullptr) {
    HideAllElementsOf(elementType ? *elementType : typeid(T));
  }
  template <class T = UiElement>
  bool ContainsElement(const std::type_info* elementType = nullptr) const {
    return FindElement(elementType ? *elementType : typeid(T)) != nullptr;
  }
  // The first element of exactly the class, as a T; empty if none.
  template <class T = UiElement>
  engine::Ref<T> GetElement(const std::type_info* elementType = nullptr) const {
    return engine::Ref<T>(dynamic_cast<T*>(FindElement(elementType ? *elementType : typeid(T))));
  }

  void HideAllElementsOf(const std::type_info& elementType);
  UiElement* FindElement(const std::type_info& elementType) const;

  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnElementContainerChanged(UiElement& element);
  void Hide(const std::type_info* elementType);

  int _layerOrder = 0;
  std::shared_ptr<UiManager> _uiManager;
  std::vector<engine::Ref<UiElement>> _elements;
};

}  // namespace presentation
