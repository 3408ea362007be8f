/*
 * Registers the contract types under their full names: first the marker and the `void` bases, then
 * the contracts for each instance type, and last the attribute that carries one.
 */
#include "fundamentals/contracts/RegisterContractsTypes.h"

#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/contracts/InstantiateContractAttribute.h"

namespace fundamentals {

void RegisterContractsTypes() {
  using engine::TypeRegistry;
  // The marker gets a name only, while the bases below go through Register although they are
  // abstract.
  TypeRegistry::RegisterName<IAssetsContract<>>("Implementations.Fundamentals.IAssetsContract, Fundamentals");
  TypeRegistry::Register<AddressableContract>("Implementations.Fundamentals.AddressableContract, Fundamentals");
  TypeRegistry::Register<AddressableInstantiateContract<>>(
      "Implementations.Fundamentals.AddressableInstantiateContract, Fundamentals");
  TypeRegistry::Register<AddressableLoadContract<>>(
      "Implementations.Fundamentals.AddressableLoadContract, Fundamentals");
  TypeRegistry::Register<ObjectInstantiateContract<>>(
      "Implementations.Fundamentals.ObjectInstantiateContract, Fundamentals");

  // GameObjectInstance is the T of the contract that GameObjectContractAttribute holds.
  RegisterInstantiateContracts<GameObjectInstance>();
  RegisterInstantiateContracts<AttributableGameObjectInstance>();

  TypeRegistry::Register<GameObjectContractAttribute>(
      "Implementations.Fundamentals.GameObjectContractAttribute, Fundamentals");
}

}  // namespace fundamentals
