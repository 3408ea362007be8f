#pragma once
// An asset reference that accepts only object templates carrying a T component.
// Written in data files as its asset key, like engine::AssetReference. The asset
// pipeline uses only the base reference; the typed operations here complete with the
// T component of the new copy or of the template.
#include <exception>
#include <string>
#include <utility>

#include "engine/assets/AssetReference.h"
#include "engine/async/Task.h"
#include "engine/scene/GameObject.h"

namespace fundamentals {

namespace detail {

template <class T>
engine::Ref<T> ComponentOf(engine::Object* object) {
  auto* root = dynamic_cast<engine::GameObject*>(object);
  return engine::Ref<T>(root ? root->GetComponent<T>() : nullptr);
}

template <class T, class Source>
engine::Task<void> CompleteWithComponent(engine::AsyncOperation<Source> source,
                                         engine::AsyncOperation<engine::Ref<T>> target) {
  try {
    Source result = co_await source;
    target.SetResult(ComponentOf<T>(result.Get()));
  } catch (...) {
    // The asset system has logged the failure; the typed operation fails alike.
    target.SetException(std::current_exception());
  }
}

}  // namespace detail

template <class T>
class ComponentReference : public engine::AssetReference {
 public:
  ComponentReference() = default;
  explicit ComponentReference(std::string guid) : engine::AssetReference(std::move(guid)) {}

  // True for an object template (not a scene object) whose root has a T component.
  bool ValidateAsset(const engine::Object* asset) const {
    auto* root = dynamic_cast<const engine::GameObject*>(asset);
    return root && root->IsTemplate() && root->template GetComponent<T>() != nullptr;
  }
  // A path can be checked only where the assets are authored.
  bool ValidateAsset(const std::string& /*path*/) const { return false; }

  engine::AsyncOperation<engine::Ref<T>> InstantiateAsync(engine::Transform* parent = nullptr,
                                                         bool inWorldSpace = false) const {
    engine::AsyncOperation<engine::Ref<T>> typed;
    detail::CompleteWithComponent<T>(engine::AssetReference::InstantiateAsync(parent, inWorldSpace), typed).Forget();
    return typed;
  }
  engine::AsyncOperation<engine::Ref<T>> LoadAssetAsync() const {
    engine::AsyncOperation<engine::Ref<T>> typed;
    detail::CompleteWithComponent<T>(engine::AssetReference::LoadAssetAsync(), typed).Forget();
    return typed;
  }

  using engine::AssetReference::ReleaseInstance;
  // Destroys the copy that a typed instantiation made, if it made one.
  static void ReleaseInstance(const engine::AsyncOperation<engine::Ref<T>>& handle) {
    if (!handle.IsDone() || handle.IsFaulted()) return;
    if (auto* component = dynamic_cast<engine::Component*>(handle.Result().Get()))
      engine::AssetReference::ReleaseInstance(&component->GetGameObject());
  }
};

}  // namespace fundamentals

namespace engine {

template <class T>
struct JsonValue<fundamentals::ComponentReference<T>> {
  static void Write(Json& out, const fundamentals::ComponentReference<T>& v, Archive& at) {
    JsonValue<AssetReference>::Write(out, v, at);
  }
  static void Read(const Json& in, fundamentals::ComponentReference<T>& v, Archive& at) {
    AssetReference plain;
    JsonValue<AssetReference>::Read(in, plain, at);
    v = fundamentals::ComponentReference<T>(plain.AssetGUID());
  }
};

}  // namespace engine
