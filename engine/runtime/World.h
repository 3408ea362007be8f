#pragma once
// The world: every scene and object of the run, and the frame loop that drives them.
//
// One World exists at a time (World::Current()); tests make a fresh one each.
//
// The frame (Step), in this order:
//   1. time: frame count + 1; unscaled time += frame time; scaled time += frame time
//      times the time scale;
//   2. input hooks;
//   3. physics steps due by scaled time (0.02 s each, at most 8 per frame): for each,
//      FixedUpdate of every component, the physics hooks (contacts are buffered there
//      and their notices sent after the step), then the waits for the next step;
//   4. Start of components enabled since the last update phase, then Update of every
//      active and enabled component, in order of enabling;
//   5. asynchronous waits and routines of the frame (the scheduler);
//   6. LateUpdate of every active and enabled component, then the after-update hooks;
//   7. tween hooks;
//   8. deferred destruction of the objects destroyed during the frame.
//
// Batches: objects created inside a batch (a loaded scene, an instantiated template)
// receive no lifecycle notice until the batch is committed. Commit runs the batch's
// injection callback first, then every Awake of the batch, then every OnEnable.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <map>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

struct WorldSettings {
  double frameTime = 1.0 / 60.0;
  float fixedTime = 0.02f;
  std::filesystem::path assetsRoot;  // where data files are read, by asset key
  std::filesystem::path dataDir;     // the persistent data folder
  std::uint32_t seed = 12345;
};

enum class FramePhase { Input, Physics, AfterUpdate, Tweens };

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* TryCurrent();

  const WorldSettings& Settings() const { return settings_; }

  // ---- the loop
  void Step();
  void StepFrames(int frames);
  void StepSeconds(double seconds);  // frames of simulated time
  // Raises OnApplicationQuit on every live component (once), then syncs saved files (io).
  void Quit();
  bool HasQuit() const { return quit_; }
  // Raises OnApplicationPause(paused) on every live component; a pause then syncs them too.
  void SetPaused(bool paused);
  // Runs `hook` at the given point of every frame; returns an id for RemoveHook.
  int AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(int id);

  // ---- scenes
  Scene& CreateScene(const std::string& name, const std::string& key = {});
  Scene* ActiveScene() const;
  void SetActiveScene(Scene& scene);
  Scene& PersistentScene();
  std::vector<Scene*> Scenes() const;  // loaded scenes, in load order (persistent last)
  Scene* FindScene(const std::string& nameOrKey) const;
  // Destroys every object of the scene at once and removes it.
  void UnloadScene(Scene& scene);
  void DontDestroyOnLoad(GameObject& object);
  void MoveToScene(GameObject& root, Scene& scene);

  // ---- objects
  // A new object. With `parent` it joins the parent's scene; otherwise `scene` (the
  // active scene when null). Inside an open batch it is pending; in a template store
  // (`asTemplate`) it is never notified.
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr, Scene* scene = nullptr,
                           bool asTemplate = false);
  GameObject* FindObject(const std::string& name) const;  // first active root-first match
  Object* FindByInstanceId(int instanceId) const;
  std::size_t ObjectCount() const { return objects_.size(); }

  // ---- batches
  void BeginBatch();
  // Ends the innermost batch: `inject` sees the batch's objects (in creation order)
  // before any of them is notified; then Awake, then OnEnable.
  void CommitBatch(const std::function<void(const std::vector<GameObject*>&)>& inject = {});

  // ---- internal, for the object model
  void Register(GameObject& object);
  void RequestDestroy(Object& object);
  void NotifyActivation(GameObject& object);    // became active in hierarchy
  void NotifyDeactivation(GameObject& object);  // stopped being active in hierarchy
  void EnableComponent(Component& component);   // may notify OnEnable
  void DisableComponent(Component& component);
  void AwakeAndEnable(Component& component);
  void DestroyObjectNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  bool IsLive(const GameObject& object) const { return object.live_; }

 private:
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  void RunHooks(FramePhase phase);
  void RunStarts();
  void RunUpdates(void (*call)(Component&));
  void Compact();
  void FlushDestroyed();
  void ForEachLive(const std::function<void(Component&)>& fn);
  void NotifyEnable(Component& c);
  void NotifyDisable(Component& c);
  void Awaken(Component& c);
  void Bury(GameObject& object);
  void FreeGraveyard();
  void MakeLive(const std::vector<GameObject*>& objects);
  void CollectHierarchy(GameObject& root, std::vector<GameObject*>& out);

  WorldSettings settings_;
  std::map<int, std::unique_ptr<GameObject>> objects_;  // by instance id: creation order
  std::vector<std::unique_ptr<Object>> graveyard_;        // destroyed, freed at the end of the frame
  std::vector<std::unique_ptr<Scene>> unloadedScenes_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* persistentScene_ = nullptr;
  std::vector<Component*> updateList_;
  std::vector<Component*> startList_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<std::vector<GameObject*>> batches_;
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  double fixedAccumulator_ = 0;
  bool quit_ = false;
  bool destroying_ = false;
  World* previous_ = nullptr;
};

}  // namespace engine
