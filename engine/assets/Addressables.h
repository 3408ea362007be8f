#pragma once
// Asset addressing: scenes, object templates and data assets obtained by asset key.
//
// Promises:
// - Every operation completes on a later frame, never inside the call that starts it:
//   its work is done in the next frame's scheduler step, and awaiting coroutines
//   resume in the frame after that. Progress() reports the download share (0 until
//   the work is done, then 1).
// - A missing or broken key fails the operation: its awaiters see the error and the
//   error log line names the key.
// - InstantiateAsync creates the copy inside a world batch and runs `inject` on its
//   root before any Awake of the copy (the asset providers inject there).
// - LoadSceneAsync in single mode unloads every loaded scene first (the persistent one
//   stays); the new scene's scopes build and inject their listed objects before the
//   scene's objects awake. A scene loaded in single mode becomes the active scene.
// - Data assets and templates are loaded once per run and shared; releasing one keeps
//   it for later loads.
#include <functional>
#include <string>

#include "engine/async/Operation.h"
#include "engine/runtime/World.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

using InstanceInjector = std::function<void(GameObject& root)>;

class Addressables {
 public:
  static AsyncOperation<Ref<GameObject>> InstantiateAsync(const std::string& key, Transform* parent = nullptr,
                                                          bool instantiateInWorldSpace = false,
                                                          InstanceInjector inject = {});
  // A data asset, or the root object of a template.
  static AsyncOperation<Ref<Object>> LoadAssetAsync(const std::string& key);
  static AsyncOperation<Ref<Scene>> LoadSceneAsync(const std::string& key, LoadSceneMode mode,
                                                   bool activateOnLoad = true, int priority = 100);
  static AsyncOperation<void> UnloadSceneAsync(const Ref<Scene>& scene);
  // Destroys an instance made by InstantiateAsync.
  static void ReleaseInstance(GameObject* instance);
  // Gives back a loaded asset; it stays cached for later loads.
  static void Release(const Ref<Object>& asset);

  // Synchronous parts, for start-up and tests.
  static Ref<Scene> LoadSceneNow(const std::string& key, LoadSceneMode mode);
  static GameObject* InstantiateNow(const std::string& key, Transform* parent = nullptr,
                                    bool instantiateInWorldSpace = false, const InstanceInjector& inject = {});
  // A copy of an object held directly (a template or a live object), made at once.
  static GameObject* Clone(GameObject& original, Transform* parent = nullptr, bool instantiateInWorldSpace = false,
                           const InstanceInjector& inject = {});
};

}  // namespace engine
