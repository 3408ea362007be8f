#pragma once
// The pointer configuration: the contract that makes each kind of pointer.
//
// In data files `_elementsContracts` is an object keyed by the registered class name
// of the pointer, e.g.
//   {"Implementations.Units.ObjectDestinationPointer, Units": {"_assetReference": "Prefabs/Pointers/ObjectPointer"}}
// A key that names no registered class is dropped with a warning.
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/scene/Object.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "units/destinations/DestinationPointer.h"

namespace units {

class DestinationsConfig : public engine::ScriptableObject {
 public:
  using Contract = fundamentals::AddressableInstantiateContract<DestinationPointer>;

  // The contract stored for exactly the class (given, or T); empty when none is.
  template <class T = DestinationPointer>
  engine::Ref<Contract> GetPointerContract(const std::type_info* type = nullptr) const {
    return FindContract(type ? *type : typeid(T));
  }
  engine::Ref<Contract> FindContract(const std::type_info& pointerType) const;

  // For set-up in code; replaces the class's contract.
  void SetContract(const std::type_info& pointerType, std::shared_ptr<Contract> contract);

  void Serialize(engine::Archive& archive) override;

  // By registered class name.
  std::map<std::string, std::shared_ptr<Contract>> _elementsContracts;
};

}  // namespace units
