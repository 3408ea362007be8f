#pragma once
// The base of every screen element: a pooled instance that is placed into a screen
// container and leaves it again.
//
// Promises:
// - SetContainer(container) reparents the element under the container (local
//   placement kept) and activates it; SetContainer(nullptr) detaches it and
//   deactivates it. Either way OnContainerChanged is raised last, so the container it
//   was in lets it go.
// - With `_autoRelease` (the default) every disabling raises OnReleased, which hands
//   the element back to the pool it came from; hiding therefore pools it before
//   OnContainerChanged is raised.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "fundamentals/attributes/IAssetInstance.h"
#include "units/input/Interactable.h"

namespace presentation {

class UiContainer;

class UiElement : public units::Interactable, public virtual fundamentals::IAssetInstance {
 public:
  engine::Event<UiElement&> OnContainerChanged;

  const std::string& AssetGUID() const override { return _assetGUID; }
  void SetAssetGUID(std::string guid) override { _assetGUID = std::move(guid); }
  engine::GameObject* AssetObject() const override;

  virtual void Release();
  void SetContainer(engine::Ref<UiContainer> container);
  const engine::Ref<UiContainer>& Container() const { return _container; }
  bool AutoRelease() const { return _autoRelease; }

  void Serialize(engine::Archive& archive) override;

 protected:
  // The creation step.
  void Awake() override;
  void OnDisable() override;

  bool _autoRelease = true;
  engine::Ref<engine::GameObject> _gameObject;
  engine::Ref<UiContainer> _container;

 private:
  std::string _assetGUID;
};

}  // namespace presentation
