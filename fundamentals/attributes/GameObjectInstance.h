#pragma once
// The pooled scene object. Release() only announces the release; the provider that
// made the instance takes it back.
#include "fundamentals/attributes/AttributableHost.h"
#include "fundamentals/attributes/IAssetInstance.h"

namespace fundamentals {

class GameObjectInstance : public engine::Component, public virtual IAssetInstance {
 public:
  const std::string& AssetGUID() const override { return _guid; }
  void SetAssetGUID(std::string guid) override { _guid = std::move(guid); }
  engine::GameObject* AssetObject() const override;

  virtual void Release();

 private:
  std::string _guid;
};

// A pooled instance that is also attributable (item models, vehicles). Nothing
// resets its attributes when it is released or reused.
class AttributableGameObjectInstance : public AttributableHost<GameObjectInstance> {};

// Announces the release of a pooled instance unless it is already gone.
template <class T>
void ReleaseInstance(const engine::Ref<T>& instance) {
  if (T* live = instance.Get()) live->Release();
}

}  // namespace fundamentals
