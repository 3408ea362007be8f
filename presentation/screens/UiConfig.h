#pragma once
// The screen configuration: the contract that makes each kind of screen element.
//
// In data files `_elementsContracts` is an object keyed by the registered class name
// of the element, e.g.
//   {"Implementations.Presentation.NextLevelScreen, Presentation": {"_assetReference": "Prefabs/NextLevelScreen"}}
// A key that names no registered class is dropped with a warning.
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/scene/Object.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

class UiConfig : public engine::ScriptableObject {
 public:
  using Contract = fundamentals::AddressableInstantiateContract<UiElement>;

  // The contract stored for exactly the class (given, or T); empty when none is.
  template <class T = UiElement>
  engine::Ref<Contract> GetUiElementContract(const std::type_info* elementType = nullptr) const {
    return FindContract(elementType ? *elementType : typeid(T));
  }
  engine::Ref<Contract> FindContract(const std::type_info& elementType) const;

  // For set-up in code; replaces the class's contract.
  void SetContract(const std::type_info& elementType, std::shared_ptr<Contract> contract);

  void Serialize(engine::Archive& archive) override;

  // By registered class name.
  std::map<std::string, std::shared_ptr<Contract>> _elementsContracts;
};

}  // namespace presentation
