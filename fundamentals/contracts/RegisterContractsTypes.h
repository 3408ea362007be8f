#pragma once
// Type names of the contract classes.
//
// A generic contract is named after its component class:
//   "Implementations.Fundamentals.<Contract>[[<registered name of T>]], Fundamentals"
// e.g. "Implementations.Fundamentals.AddressableInstantiateContract[[Implementations.
// Fundamentals.GameObjectInstance, Fundamentals]], Fundamentals". A library that
// authors contracts of its own component classes in data registers them with the
// helpers below, after registering T itself.
#include <string>

#include "engine/serialization/TypeRegistry.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace fundamentals {

// The contract classes, the contract attributes and the contracts of this library's
// component classes. Called by RegisterTypes(); calling it again does nothing.
void RegisterContractsTypes();

namespace detail {
template <class Contract, class T>
void RegisterGenericContract(const char* generic) {
  engine::TypeRegistry::Register<Contract>(std::string("Implementations.Fundamentals.") + generic + "[[" +
                                           engine::TypeRegistry::NameOf<T>() + "]], Fundamentals");
}
}  // namespace detail

// AddressableInstantiateContract<T> and ObjectInstantiateContract<T>.
template <class T>
void RegisterInstantiateContracts() {
  detail::RegisterGenericContract<AddressableInstantiateContract<T>, T>("AddressableInstantiateContract");
  detail::RegisterGenericContract<ObjectInstantiateContract<T>, T>("ObjectInstantiateContract");
}

// AddressableLoadContract<T>.
template <class T>
void RegisterLoadContract() {
  detail::RegisterGenericContract<AddressableLoadContract<T>, T>("AddressableLoadContract");
}

}  // namespace fundamentals
