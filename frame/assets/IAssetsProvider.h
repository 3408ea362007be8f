#pragma once
// The providers behind the asset service: one per kind of asset contract.
//
// A request names the class the caller wants as an AssetClass (the run-time form of
// the requested type parameter): the providers take that component of a new object,
// and hand out a pooled or loaded object only as that class.
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "engine/async/Task.h"
#include "engine/core/Trackable.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "fundamentals/contracts/IAssetsContract.h"

namespace frame {

using ContractRef = engine::Ref<fundamentals::IAssetsContract<>>;
// Receives the download share of a running request, 0 to 1.
using ProgressCallback = std::function<void(float)>;

struct AssetClass {
  const std::type_info* type;
  // The object as this class, or null.
  engine::Trackable* (*cast)(engine::Trackable* object);
  // The root object's component of this class (the object itself for a scene-object
  // class), or null.
  engine::Trackable* (*component)(engine::GameObject& root);

  template <class T>
  static AssetClass Of() {
    return {&typeid(T),
            [](engine::Trackable* object) -> engine::Trackable* {
              T* typed = dynamic_cast<T*>(object);
              return typed ? static_cast<engine::Trackable*>(typed) : nullptr;
            },
            [](engine::GameObject& root) -> engine::Trackable* {
              if constexpr (std::is_base_of_v<engine::GameObject, T>) {
                return dynamic_cast<T*>(&root);
              } else {
                T* typed = root.GetComponent<T>();
                return typed ? static_cast<engine::Trackable*>(typed) : nullptr;
              }
            }};
  }
};

class IAssetsProvider : public virtual engine::Trackable {
 public:
  // The contract class this provider serves.
  virtual const std::type_info& AssetsContractType() const = 0;
  // Whether the contract is of that class or derived from it; a provider registered
  // for a contract interface serves only that exact class (no contract has it).
  virtual bool Serves(const fundamentals::IAssetsContract<>& contract) const = 0;
  // The asset as `asked`, or an empty Ref. `container` is an optional parent.
  virtual engine::Task<engine::Ref<engine::Trackable>> ProvideAsset(ContractRef contract,
                                                                    engine::Ref<engine::Transform> container,
                                                                    ProgressCallback progress, AssetClass asked) = 0;
  virtual void ReleaseAsset(ContractRef contract) = 0;
};

template <class T1>
class AssetsProvider : public IAssetsProvider {
 public:
  const std::type_info& AssetsContractType() const override { return typeid(T1); }
  bool Serves(const fundamentals::IAssetsContract<>& contract) const override {
    if constexpr (fundamentals::IsContractInterface<T1>)
      return typeid(contract) == typeid(T1);
    else
      return dynamic_cast<const T1*>(&contract) != nullptr;
  }
};

}  // namespace frame
