/*
 * Creates, loads and unloads scenes, object templates and assets by key, on top of DataFiles and
 * World. The async calls pass their work to Start, and CompleteNextFrame runs it a frame later and
 * ends the returned operation with a result or a logged error. InstantiateAsync and LoadSceneAsync
 * defer to the same synchronous functions that callers can use directly. Objects given by the
 * caller are held as Ref across the wait and checked again when the work runs.
 */
#include "engine/assets/Addressables.h"

#include <exception>

#include "engine/assets/AssetReference.h"
#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "engine/serialization/DataFiles.h"

namespace engine {
namespace {

// Keeps what follows the last slash: "Levels/Town" gives "Town", and a key without a slash is used
// whole.
std::string SceneName(const std::string& key) {
  auto slash = key.find_last_of('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Runs `work` in the next frame's scheduler step and completes `op` with its result.
template <class T, class Work>
Task<void> CompleteNextFrame(AsyncOperation<T> op, std::string key, Work work) {
  // The parameters are taken by value because the coroutine outlives the call to Start; references
  // to its arguments would dangle after this suspension.
  co_await NextFrame();
  try {
    if constexpr (std::is_void_v<T>) {
      work();
      op.SetProgress(1);
      op.SetResult();
    } else {
      T result = work();
      op.SetProgress(1);
      op.SetResult(std::move(result));
    }
  } catch (const std::exception& e) {
    Log::Error("Asset operation for \"{}\" failed: {}", key, e.what());
    op.SetException(std::current_exception());
  }
}

template <class T, class Work>
AsyncOperation<T> Start(const std::string& key, Work work) {
  AsyncOperation<T> op;
  CompleteNextFrame<T>(op, key, std::move(work)).Forget();
  return op;
}

}  // namespace

GameObject* Addressables::InstantiateNow(const std::string& key, Transform* parent, bool inWorldSpace,
                                         const InstanceInjector& inject) {
  World& world = World::Current();
  GameObject* root = DataFiles::Current().InstantiateTemplate(key, parent, inWorldSpace);
  // Held as a Ref because code run during the commit may destroy the new object; the function then
  // returns null instead of a dangling pointer.
  Ref<GameObject> ref(root);
  world.CommitBatch([&](const std::vector<GameObject*>&) {
    if (inject && ref) inject(*ref);
  });
  return ref.Get();
}

GameObject* Addressables::Clone(GameObject& original, Transform* parent, bool inWorldSpace,
                                const InstanceInjector& inject) {
  World& world = World::Current();
  GameObject* root = original.IsTemplate() ? DataFiles::Current().InstantiateTemplate(original, parent, inWorldSpace)
                                           : DataFiles::Current().CloneObject(original, parent, inWorldSpace);
  Ref<GameObject> ref(root);
  world.CommitBatch([&](const std::vector<GameObject*>&) {
    if (inject && ref) inject(*ref);
  });
  return ref.Get();
}

AsyncOperation<Ref<GameObject>> Addressables::InstantiateAsync(const std::string& key, Transform* parent,
                                                               bool inWorldSpace, InstanceInjector inject) {
  Ref<Transform> parentRef(parent);
  // Tells "no parent was asked for" from "the parent died during the wait". Both leave parentRef
  // empty when the work runs, but only the second is an error.
  bool hadParent = parent != nullptr;
  return Start<Ref<GameObject>>(key, [key, parentRef, hadParent, inWorldSpace, inject]() {
    if (hadParent && !parentRef) throw std::runtime_error("the parent was destroyed");
    return Ref<GameObject>(InstantiateNow(key, parentRef.Get(), inWorldSpace, inject));
  });
}

AsyncOperation<Ref<Object>> Addressables::LoadAssetAsync(const std::string& key) {
  return Start<Ref<Object>>(key, [key]() {
    Trackable& loaded = DataFiles::Current().LoadReferenced(key);
    auto* object = dynamic_cast<Object*>(&loaded);
    if (!object) throw std::runtime_error("not an asset");
    return Ref<Object>(object);
  });
}

Ref<Scene> Addressables::LoadSceneNow(const std::string& key, LoadSceneMode mode) {
  World& world = World::Current();
  if (mode == LoadSceneMode::Single)
    for (Scene* s : world.Scenes())
      if (!s->IsPersistent()) world.UnloadScene(*s);
  Scene& scene = world.CreateScene(SceneName(key), key);
  Ref<Scene> ref(&scene);
  if (mode == LoadSceneMode::Single) world.SetActiveScene(scene);
  try {
    DataFiles::Current().LoadSceneInto(key, scene);
  } catch (...) {
    // Removes the half-loaded scene, then rethrows so that an async load reports the failure. In
    // single mode the scenes unloaded above are not brought back.
    world.UnloadScene(scene);
    throw;
  }
  world.CommitBatch([](const std::vector<GameObject*>& objects) { di::LifetimeScope::BuildScopesOf(objects); });
  return ref;
}

AsyncOperation<Ref<Scene>> Addressables::LoadSceneAsync(const std::string& key, LoadSceneMode mode, bool, int) {
  // Scenes activate on load here; the priority orders nothing, since loads do not overlap.
  return Start<Ref<Scene>>(key, [key, mode]() { return LoadSceneNow(key, mode); });
}

AsyncOperation<void> Addressables::UnloadSceneAsync(const Ref<Scene>& scene) {
  Ref<Scene> target = scene;
  // The key is read now, since the scene may be gone by the next frame. In that case the work
  // finds no scene and the operation still succeeds.
  return Start<void>(target ? target->Key() : std::string("<unloaded scene>"), [target]() {
    if (Scene* s = target.Get()) World::Current().UnloadScene(*s);
  });
}

void Addressables::ReleaseInstance(GameObject* instance) {
  if (instance) Object::Destroy(instance);
}

void Addressables::Release(const Ref<Object>&) {}

AsyncOperation<Ref<Scene>> AssetReference::LoadSceneAsync(LoadSceneMode mode, bool activateOnLoad,
                                                          int priority) const {
  auto op = Addressables::LoadSceneAsync(key_, mode, activateOnLoad, priority);
  auto slot = loadedScene_;
  // The lambda captures nothing because captures would live in the temporary lambda object, which
  // dies at the end of this statement; parameters are copied into the coroutine. The slot changes
  // only on success, so a failed load keeps the scene remembered before.
  [](AsyncOperation<Ref<Scene>> o, std::shared_ptr<Ref<Scene>> s) -> Task<void> {
    try {
      *s = co_await o;
    } catch (const std::exception&) {
      // The failure was logged by the load itself.
    }
  }(op, slot).Forget();
  return op;
}

AsyncOperation<void> AssetReference::UnloadScene() const {
  Ref<Scene> scene = *loadedScene_;
  // Copied out first, then cleared for every copy of the reference, so a second call does not
  // target the same scene again.
  loadedScene_->Reset();
  return Addressables::UnloadSceneAsync(scene);
}

void AssetReference::ReleaseAsset() const {}

}  // namespace engine
