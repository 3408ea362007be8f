#pragma once
// The markers of asset contracts: serialized descriptions of how an asset is obtained.
//
// C++ has no separate generic and non-generic class of one name, so the non-generic
// forms are the `void` specializations: `IAssetsContract<>` marks every contract and
// `IAssetsContract<T>` (derived from it) marks a contract that yields a T.
#include "engine/core/Trackable.h"

namespace fundamentals {

template <class T = void>
class IAssetsContract;

// Contracts are shared objects known by identity: they are never assigned.
template <>
class IAssetsContract<void> : public virtual engine::Trackable {
 public:
  IAssetsContract() = default;
  IAssetsContract(const IAssetsContract&) = default;
  IAssetsContract& operator=(const IAssetsContract&) = delete;
};

template <class T>
class IAssetsContract : public virtual IAssetsContract<void> {};

// True for the marker interfaces above (a lookup by base class never matches them);
// false for the contract classes, abstract ones included.
template <class T>
inline constexpr bool IsContractInterface = false;
template <class T>
inline constexpr bool IsContractInterface<IAssetsContract<T>> = true;

}  // namespace fundamentals
