#pragma once
// The asset contract records: which asset to obtain and how. Instantiate an addressed
// object template, load an addressed asset, or clone an object held directly.
//
// Each kind has a non-generic abstract base, the `void` specialization (e.g.
// `AddressableInstantiateContract<>`), which the asset providers serve, and the
// generic record `AddressableInstantiateContract<T>` that the game authors.
//
// Promises:
// - The counters (ReferencesCount, ObjectsCount) start at 0, are not serialized and
//   store 0 in place of a negative value. Only the asset pipeline changes them.
// - IsPoolable() is a property of T: true when T implements IAssetInstance.
// - Contracts are shared objects kept by identity: the same object obtains and
//   revokes its assets.
#include <type_traits>
#include <utility>

#include "engine/assets/AssetReference.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/IAssetInstance.h"
#include "fundamentals/contracts/ComponentReference.h"
#include "fundamentals/contracts/IAssetsContract.h"

namespace fundamentals {

class AddressableContract : public virtual IAssetsContract<> {
 public:
  int ReferencesCount() const { return _referencesCount; }
  void SetReferencesCount(int value) { _referencesCount = value < 0 ? 0 : value; }

  // The reference of the asset to use; its asset id keys the pools.
  virtual const engine::AssetReference& AssetReference() const = 0;

 private:
  int _referencesCount = 0;
};

// ---------------------------------------------------------------- addressed instantiation

template <class T = void>
class AddressableInstantiateContract;

template <>
class AddressableInstantiateContract<void> : public AddressableContract {
 public:
  AddressableInstantiateContract() = default;
  explicit AddressableInstantiateContract(engine::Ref<engine::Transform> assetContainer)
      : _assetContainer(std::move(assetContainer)) {}

  // The default parent of new and reused instances.
  const engine::Ref<engine::Transform>& AssetContainer() const { return _assetContainer; }
  virtual bool IsPoolable() const = 0;

  void Serialize(engine::Archive& archive) override {
    AddressableContract::Serialize(archive);
    archive.Field("_assetContainer", _assetContainer);
  }

 protected:
  engine::Ref<engine::Transform> _assetContainer;
};

template <class T>
class AddressableInstantiateContract : public AddressableInstantiateContract<void>, public virtual IAssetsContract<T> {
 public:
  AddressableInstantiateContract() = default;
  explicit AddressableInstantiateContract(ComponentReference<T> assetReference,
                                          engine::Ref<engine::Transform> assetContainer = {})
      : AddressableInstantiateContract<void>(std::move(assetContainer)), _assetReference(std::move(assetReference)) {}

  const engine::AssetReference& AssetReference() const override { return _assetReference; }
  bool IsPoolable() const override { return std::is_base_of_v<IAssetInstance, T>; }

  void Serialize(engine::Archive& archive) override {
    AddressableInstantiateContract<void>::Serialize(archive);
    archive.Field("_assetReference", _assetReference);
  }

 protected:
  ComponentReference<T> _assetReference;
};

// ---------------------------------------------------------------- addressed load

template <class T = void>
class AddressableLoadContract;

template <>
class AddressableLoadContract<void> : public AddressableContract {
 public:
  // The loaded asset, cached here by the load provider until the contract is revoked.
  const engine::Ref<engine::Object>& AssetObject() const { return _assetObject; }
  void SetAssetObject(engine::Ref<engine::Object> asset) { _assetObject = std::move(asset); }

 private:
  engine::Ref<engine::Object> _assetObject;
};

template <class T>
class AddressableLoadContract : public AddressableLoadContract<void>, public virtual IAssetsContract<T> {
 public:
  AddressableLoadContract() = default;
  explicit AddressableLoadContract(engine::AssetReference assetReference)
      : _assetReference(std::move(assetReference)) {}

  const engine::AssetReference& AssetReference() const override { return _assetReference; }

  void Serialize(engine::Archive& archive) override {
    AddressableLoadContract<void>::Serialize(archive);
    archive.Field("_assetReference", _assetReference);
  }

 protected:
  engine::AssetReference _assetReference;
};

// ---------------------------------------------------------------- cloning

template <class T = void>
class ObjectInstantiateContract;

template <>
class ObjectInstantiateContract<void> : public virtual IAssetsContract<> {
 public:
  ObjectInstantiateContract() = default;
  explicit ObjectInstantiateContract(engine::Ref<engine::Transform> assetContainer)
      : _assetContainer(std::move(assetContainer)) {}

  const engine::Ref<engine::Transform>& AssetContainer() const { return _assetContainer; }
  int ObjectsCount() const { return _objectsCount; }
  void SetObjectsCount(int value) { _objectsCount = value < 0 ? 0 : value; }

  // The object to clone (a scene object, or one of its components); null when unset.
  virtual engine::Object* AssetObject() const = 0;
  virtual bool IsPoolable() const = 0;

  void Serialize(engine::Archive& archive) override {
    IAssetsContract<>::Serialize(archive);
    archive.Field("_assetContainer", _assetContainer);
  }

 protected:
  engine::Ref<engine::Transform> _assetContainer;

 private:
  int _objectsCount = 0;
};

template <class T>
class ObjectInstantiateContract : public ObjectInstantiateContract<void>, public virtual IAssetsContract<T> {
 public:
  ObjectInstantiateContract() = default;
  explicit ObjectInstantiateContract(engine::Ref<T> assetObject, engine::Ref<engine::Transform> assetContainer = {})
      : ObjectInstantiateContract<void>(std::move(assetContainer)), _assetObject(std::move(assetObject)) {}

  engine::Object* AssetObject() const override {
    if constexpr (std::is_base_of_v<engine::Object, T>)
      return _assetObject.Get();
    else
      return dynamic_cast<engine::Object*>(_assetObject.Get());
  }
  bool IsPoolable() const override { return std::is_base_of_v<IAssetInstance, T>; }

  void Serialize(engine::Archive& archive) override {
    ObjectInstantiateContract<void>::Serialize(archive);
    archive.Field("_assetObject", _assetObject);
  }

 protected:
  engine::Ref<T> _assetObject;
};

}  // namespace fundamentals
