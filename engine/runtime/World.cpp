/*
 * Runs the frame loop and owns the objects, components and scenes it drives. New objects become
 * live at once or when their batch commits; then components go through Awake, OnEnable and Start,
 * and updateList_ feeds the update passes. Component code may create, disable or destroy things at
 * nearly every step, so loops work on Ref snapshots and check again before each notice. Destroyed
 * objects move to graveyard_ and keep their memory until the end of the frame, which is why raw
 * pointers in running loops can still be read.
 */
#include "engine/runtime/World.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/PersistentFiles.h"

namespace engine {
namespace {
World* g_current = nullptr;
constexpr int kMaxFixedStepsPerFrame = 8;

// Lifecycle notices never stop the loop: a throwing component is logged and skipped.
template <class F>
void Guarded(Component& c, const char* notice, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("Exception in {} of {} on \"{}\": {}", notice, typeid(c).name(), c.GetGameObject().Name(), e.what());
  }
}
}  // namespace

World::World(WorldSettings settings) : settings_(std::move(settings)) {
  // Worlds can nest: the destructor puts the earlier one back as current.
  previous_ = g_current;
  g_current = this;
  Time::State() = TimeState{};
  Time::State().fixedDeltaTime = settings_.fixedTime;
  Random::Seed(settings_.seed);
  Scheduler::Instance().Reset();
  auto persistent = std::make_unique<Scene>();
  persistent->name_ = "DontDestroyOnLoad";
  persistent->persistent_ = true;
  persistentScene_ = persistent.get();
  scenes_.push_back(std::move(persistent));
  // Needs the persistent scene in the list already, since CreateScene inserts before the last
  // entry.
  activeScene_ = &CreateScene("Untitled");
}

World::~World() {
  // Routines first, so no frame is resumed into a half-destroyed world.
  Scheduler::Instance().Reset();
  // Every live object is disabled and destroyed with its notices, as at the end of the
  // application: scopes dispose their containers there.
  for (auto& scene : scenes_) {
    // A snapshot, as the notices sent during destruction may change the scene's root list.
    std::vector<Ref<GameObject>> roots(scene->roots_.begin(), scene->roots_.end());
    for (auto& root : roots)
      if (GameObject* o = root.Get()) DestroyObjectNow(*o);
  }
  FreeGraveyard();
  // The notices above may have started new routines.
  Scheduler::Instance().Reset();
  // Reaches what no scene root leads to, such as templates, which have no scene. These are killed
  // without notices.
  for (auto& [id, object] : objects_) {
    for (auto& c : object->components_) {
      c->StopAllRoutines();
      c->destroyed_ = true;
      c->Kill();
    }
    object->Kill();
  }
  objects_.clear();
  graveyard_.clear();
  for (auto& s : scenes_) s->loaded_ = false;
  scenes_.clear();
  unloadedScenes_.clear();
  Scheduler::Instance().Reset();
  g_current = previous_;
}

World& World::Current() {
  if (!g_current) throw std::logic_error("No World exists");
  return *g_current;
}
World* World::TryCurrent() { return g_current; }

// ---------------------------------------------------------------- the loop

void World::Step() {
  TimeState& t = Time::State();
  t.frameCount++;
  t.unscaledDeltaTime = static_cast<float>(settings_.frameTime);
  t.deltaTime = static_cast<float>(settings_.frameTime * t.timeScale);
  t.deltaTimeAsDouble = settings_.frameTime * t.timeScale;
  t.unscaledTime += settings_.frameTime;
  t.time += settings_.frameTime * t.timeScale;
  t.fixedDeltaTime = settings_.fixedTime;

  RunHooks(FramePhase::Input);

  // Scaled time is added, so a time scale of 0 stops physics. At 1/60 s frames and 0.02 s steps,
  // the first frame runs no step (0.0167 due), the second runs one and carries 0.0133 over; six
  // frames make five steps.
  fixedAccumulator_ += settings_.frameTime * t.timeScale;
  int steps = 0;
  // The 1e-9 keeps a step that is due from slipping to the next frame through rounding.
  while (fixedAccumulator_ + 1e-9 >= settings_.fixedTime && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= settings_.fixedTime;
    ++steps;
    t.inFixedStep = true;
    t.fixedTime += settings_.fixedTime;
    // RunUpdates passes over components that have not started, so a newly enabled one needs its
    // Start here to get this step's FixedUpdate.
    RunStarts();
    RunUpdates([](Component& c) { LifecycleAccess::FixedUpdate(c); });
    RunHooks(FramePhase::Physics);
    Scheduler::Instance().RunFixedStep();
    t.inFixedStep = false;
  }
  // Drops the backlog once the cap is hit, so a slow spell is not made up later. At time scale 20
  // a frame adds 0.333 s: eight steps use 0.16 and the remaining 0.173 is discarded.
  if (fixedAccumulator_ >= settings_.fixedTime) fixedAccumulator_ = 0;

  // Catches components enabled by the input hooks or the fixed steps, and those still waiting when
  // no step was due.
  RunStarts();
  RunUpdates([](Component& c) { LifecycleAccess::Update(c); });
  Scheduler::Instance().RunFrame();
  // No RunStarts comes between Update and here, so a component first enabled during Update gets
  // its Start, and its first LateUpdate, in the next frame.
  RunUpdates([](Component& c) { LifecycleAccess::LateUpdate(c); });
  RunHooks(FramePhase::AfterUpdate);
  RunHooks(FramePhase::Tweens);
  // The order matters: flushing empties update slots, which Compact then closes, and fills the
  // graveyard, which is freed last.
  FlushDestroyed();
  Compact();
  FreeGraveyard();
}

void World::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void World::StepSeconds(double seconds) {
  // Rounds up to whole frames: 0.06 s at 60 frames per second is 3.6, so 4 frames. The 1e-9 stops
  // a quotient a hair above a whole number from costing an extra frame.
  int frames = static_cast<int>(std::ceil(seconds / settings_.frameTime - 1e-9));
  StepFrames(frames);
}

namespace {

// Where the platform may end the process for good: what was saved goes to the device.
void SyncSavedFiles() {
  std::string error;
  // A failure is only logged, so Quit and SetPaused still finish.
  if (!io::SyncWrites(error)) Log::Warning("Saved files could not be flushed to the device: {0}", error);
}

}  // namespace

void World::Quit() {
  if (quit_) return;
  // Set before the notices, so a Quit called from inside OnApplicationQuit returns at once.
  quit_ = true;
  ForEachLive([](Component& c) { Guarded(c, "OnApplicationQuit", [&] { LifecycleAccess::OnApplicationQuit(c); }); });
  // After the notices, so that what components save in them is flushed too.
  SyncSavedFiles();
}

void World::SetPaused(bool paused) {
  ForEachLive([paused](Component& c) {
    Guarded(c, "OnApplicationPause", [&] { LifecycleAccess::OnApplicationPause(c, paused); });
  });
  if (paused) SyncSavedFiles();
}

int World::AddHook(FramePhase phase, std::function<void()> hook) {
  hooks_.push_back({nextHookId_, phase, std::move(hook)});
  return nextHookId_++;
}

void World::RemoveHook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void World::RunHooks(FramePhase phase) {
  // Hooks may add or remove hooks; run over a snapshot of the ids.
  std::vector<int> ids;
  // A hook added by another hook is not in this snapshot and first runs the next time its phase
  // comes round.
  for (const Hook& h : hooks_)
    if (h.phase == phase) ids.push_back(h.id);
  for (int id : ids) {
    auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; });
    // An earlier hook of this pass removed it.
    if (it == hooks_.end()) continue;
    // A copy, because the hook may remove itself or add others, which would destroy or move the
    // stored function while it runs.
    auto fn = it->fn;
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error("Exception in a frame hook: {}", e.what());
    }
  }
}

void World::RunStarts() {
  // Components enabled by a Start land in the fresh startList_ and are started in this same call,
  // until none are left.
  while (!startList_.empty()) {
    std::vector<Component*> batch;
    batch.swap(startList_);
    for (Component* c : batch) {
      // NotifyDisable blanks entries in startList_ but cannot reach this batch, so the state is
      // checked again. A component disabled before its Start is queued again when it is next
      // enabled.
      if (!c || c->destroyed_ || c->started_ || !c->enableNotified_) continue;
      // Set before the call, so Start runs once even if it throws or toggles its own component.
      c->started_ = true;
      Guarded(*c, "Start", [&] { LifecycleAccess::Start(*c); });
    }
  }
}

void World::RunUpdates(void (*call)(Component&)) {
  // The count is fixed up front: components enabled during the pass are appended past n and wait
  // for the next pass. Access is by index because appending may move the list's storage.
  std::size_t n = updateList_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updateList_[i];
    if (!c || !c->enableNotified_ || !c->started_ || c->destroyed_) continue;
    Guarded(*c, "update", [&] { call(*c); });
  }
}

void World::Compact() {
  // Slides the remaining entries down in order, so the order of enabling is kept, and rewrites
  // each updateSlot_ so that NotifyDisable still finds its entry directly.
  std::size_t w = 0;
  for (std::size_t r = 0; r < updateList_.size(); ++r) {
    Component* c = updateList_[r];
    if (!c) continue;
    c->updateSlot_ = static_cast<int>(w);
    updateList_[w++] = c;
  }
  updateList_.resize(w);
}

void World::ForEachLive(const std::function<void(Component&)>& fn) {
  // Collected before any call, so fn may create or destroy objects. Disabled components are
  // included as long as they have had their Awake.
  std::vector<Ref<Component>> all;
  for (auto& [id, o] : objects_)
    if (o->live_)
      for (auto& c : o->components_)
        if (!c->destroyed_ && c->awoken_) all.emplace_back(c.get());
  for (auto& ref : all)
    if (Component* c = ref.Get()) fn(*c);
}

// ---------------------------------------------------------------- scenes

Scene& World::CreateScene(const std::string& name, const std::string& key) {
  auto scene = std::make_unique<Scene>();
  scene->name_ = name;
  scene->key_ = key;
  Scene& ref = *scene;
  // Keep the persistent scene last in the list.
  scenes_.insert(scenes_.end() - 1, std::move(scene));
  // The active scene is null here when UnloadScene has removed the last ordinary one.
  if (!activeScene_) activeScene_ = &ref;
  return ref;
}

Scene* World::ActiveScene() const { return activeScene_; }

void World::SetActiveScene(Scene& scene) {
  // A request for an unloaded scene or the persistent one is ignored.
  if (scene.loaded_ && !scene.persistent_) activeScene_ = &scene;
}

Scene& World::PersistentScene() { return *persistentScene_; }

std::vector<Scene*> World::Scenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

Scene* World::FindScene(const std::string& nameOrKey) const {
  for (auto& s : scenes_)
    if (s->name_ == nameOrKey || (!s->key_.empty() && s->key_ == nameOrKey)) return s.get();
  return nullptr;
}

void World::UnloadScene(Scene& scene) {
  if (scene.persistent_ || !scene.loaded_) return;
  // Destroying one root may destroy another through its notices. The copied pointer stays readable
  // thanks to the graveyard, and DestroyObjectNow returns early for a dead object.
  std::vector<GameObject*> roots = scene.roots_;
  for (GameObject* root : roots) DestroyObjectNow(*root);
  scene.loaded_ = false;
  scene.Kill();
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) {
    // The scene object is kept until the world ends, so pointers to it stay valid and show it as
    // not loaded.
    unloadedScenes_.push_back(std::move(*it));
    scenes_.erase(it);
  }
  if (activeScene_ == &scene) {
    activeScene_ = nullptr;
    // Falls back to the first ordinary scene in load order, or leaves none active.
    for (auto& s : scenes_)
      if (!s->persistent_) {
        activeScene_ = s.get();
        break;
      }
  }
}

void World::DontDestroyOnLoad(GameObject& object) {
  // Only a root can change scene, so the whole hierarchy around the object moves.
  GameObject* root = &object.GetTransform().Root()->GetGameObject();
  MoveToScene(*root, *persistentScene_);
}

void World::MoveToScene(GameObject& root, Scene& scene) {
  // Child objects, and roots already in the target scene, are left alone.
  if (root.transform_->Parent() || root.scene_ == &scene) return;
  root.transform_->Detach();
  std::vector<GameObject*> all;
  CollectHierarchy(root, all);
  for (GameObject* o : all) o->scene_ = &scene;
  scene.roots_.push_back(&root);
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(const std::string& name, Transform* parent, Scene* scene, bool asTemplate) {
  std::unique_ptr<GameObject> owned(new GameObject());
  GameObject* o = owned.get();
  o->SetName(name);
  auto transform = std::make_unique<Transform>();
  o->transform_ = transform.get();
  transform->gameObject_ = o;
  // The transform is the first component of an object, so it also comes first in the notices.
  o->components_.push_back(std::move(transform));
  // A parent overrides both scene and asTemplate: the child takes the parent's scene and template
  // state.
  if (parent) {
    GameObject& p = parent->GetGameObject();
    o->isTemplate_ = p.isTemplate_;
    o->scene_ = p.scene_;
    o->transform_->parent_ = parent;
    parent->children_.push_back(o->transform_);
  } else {
    o->isTemplate_ = asTemplate;
    o->scene_ = asTemplate ? nullptr : (scene ? scene : activeScene_);
    if (o->scene_) o->scene_->roots_.push_back(o);
  }
  objects_.emplace(o->GetInstanceID(), std::move(owned));
  if (!batches_.empty() && !o->isTemplate_) {  // templates join no batch: never notified nor injected
    // The object is not live until the batch commits, so activating it or enabling its components
    // before that sends no notice.
    batches_.back().push_back(o);
  } else {
    o->live_ = !o->isTemplate_ && o->scene_ != nullptr;
  }
  return o;
}

GameObject* World::FindObject(const std::string& name) const {
  for (auto& s : scenes_) {
    // Pushing in reverse makes the stack pop in natural order: a root with children B and C is
    // visited as root, B, C. An inactive object is skipped with everything below it.
    std::vector<GameObject*> stack(s->roots_.rbegin(), s->roots_.rend());
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->ActiveInHierarchy()) continue;
      if (o->Name() == name) return o;
      auto& ch = o->transform_->Children();
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->GetGameObject());
    }
  }
  return nullptr;
}

Object* World::FindByInstanceId(int instanceId) const {
  auto it = objects_.find(instanceId);
  if (it != objects_.end()) return it->second.get();
  // The map is keyed by object id only, so a component id takes a scan over all objects.
  for (auto& [id, o] : objects_)
    for (auto& c : o->components_)
      if (c->GetInstanceID() == instanceId && !c->destroyed_) return c.get();
  return nullptr;
}

void World::CollectHierarchy(GameObject& root, std::vector<GameObject*>& out) {
  // Parents come before their children, which sets the order of activation and destruction
  // notices.
  out.push_back(&root);
  for (Transform* c : root.transform_->Children()) CollectHierarchy(c->GetGameObject(), out);
}

// ---------------------------------------------------------------- batches

void World::BeginBatch() { batches_.emplace_back(); }

void World::CommitBatch(const std::function<void(const std::vector<GameObject*>&)>& inject) {
  if (batches_.empty()) return;
  std::vector<GameObject*> objects = std::move(batches_.back());
  // The batch is closed before inject runs, so objects created by inject go to the enclosing batch
  // or, without one, become live at once.
  batches_.pop_back();
  // Objects destroyed while pending are gone from the store.
  std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
  if (inject) inject(objects);
  std::vector<GameObject*> alive;
  // Drops objects that inject destroyed.
  for (auto& r : refs)
    if (GameObject* o = r.Get()) alive.push_back(o);
  if (!batches_.empty()) {
    // A batch inside a batch joins its parent batch's notices.
    for (GameObject* o : alive) batches_.back().push_back(o);
    return;
  }
  MakeLive(alive);
}

void World::MakeLive(const std::vector<GameObject*>& objects) {
  // Three passes: all objects become live, then every Awake, then every OnEnable. An Awake can
  // thus activate or enable another object of the batch and have it notified. Inactive objects
  // become live too, but get their Awake only when activated.
  std::vector<Ref<Component>> toAwake;
  for (GameObject* o : objects) {
    o->live_ = !o->isTemplate_ && o->scene_ != nullptr;
  }
  for (GameObject* o : objects)
    if (o->live_ && o->ActiveInHierarchy())
      for (auto& c : o->components_) toAwake.emplace_back(c.get());
  for (auto& r : toAwake)
    if (Component* c = r.Get())
      if (!c->awoken_ && c->GetGameObject().ActiveInHierarchy()) Awaken(*c);
  for (auto& r : toAwake)
    if (Component* c = r.Get())
      if (c->awoken_ && c->enabled_ && !c->enableNotified_ && c->GetGameObject().ActiveInHierarchy()) NotifyEnable(*c);
}

// ---------------------------------------------------------------- lifecycle

void World::Awaken(Component& c) {
  // Set before the call, so Awake is not repeated if it throws or activates its own object again.
  c.awoken_ = true;
  Guarded(c, "Awake", [&] { LifecycleAccess::Awake(c); });
}

void World::NotifyEnable(Component& c) {
  // The bookkeeping comes before OnEnable, so a component that disables itself there finds its
  // slot and is taken off both lists.
  c.enableNotified_ = true;
  c.updateSlot_ = static_cast<int>(updateList_.size());
  updateList_.push_back(&c);
  if (!c.started_) startList_.push_back(&c);
  Guarded(c, "OnEnable", [&] { LifecycleAccess::OnEnable(c); });
}

void World::NotifyDisable(Component& c) {
  c.enableNotified_ = false;
  if (c.updateSlot_ >= 0 && c.updateSlot_ < static_cast<int>(updateList_.size()) && updateList_[c.updateSlot_] == &c)
    updateList_[c.updateSlot_] = nullptr;
  c.updateSlot_ = -1;
  std::replace(startList_.begin(), startList_.end(), &c, static_cast<Component*>(nullptr));
  Guarded(c, "OnDisable", [&] { LifecycleAccess::OnDisable(c); });
}

void World::AwakeAndEnable(Component& c) {
  Ref<Component> ref(&c);
  if (!c.awoken_) Awaken(c);
  // Awake may have destroyed the component, so ref is tested before its fields count.
  if (ref && c.enabled_ && !c.enableNotified_ && c.GetGameObject().ActiveInHierarchy()) NotifyEnable(c);
}

void World::NotifyActivation(GameObject& object) {
  std::vector<GameObject*> all;
  CollectHierarchy(object, all);
  std::vector<Ref<GameObject>> refs(all.begin(), all.end());
  for (auto& r : refs) {
    GameObject* o = r.Get();
    // Checked for each object, since notices sent to a parent may have deactivated or destroyed
    // the ones below it.
    if (!o || !o->live_ || !o->ActiveInHierarchy()) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& cr : comps) {
      Component* c = cr.Get();
      if (!c || !o->ActiveInHierarchy()) continue;
      AwakeAndEnable(*c);
    }
  }
}

void World::NotifyDeactivation(GameObject& object) {
  std::vector<GameObject*> all;
  CollectHierarchy(object, all);
  std::vector<Ref<GameObject>> refs(all.begin(), all.end());
  for (auto& r : refs) {
    GameObject* o = r.Get();
    if (!o) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& cr : comps) {
      Component* c = cr.Get();
      if (!c) continue;
      // Routines stop on disabled components as well; only OnDisable depends on enableNotified_.
      c->StopAllRoutines();
      if (c->enableNotified_) NotifyDisable(*c);
    }
  }
}

void World::EnableComponent(Component& c) {
  GameObject& o = c.GetGameObject();
  // Nothing is lost by returning: NotifyActivation or MakeLive sends the notices once the object
  // is active and live.
  if (!o.live_ || !o.ActiveInHierarchy()) return;
  AwakeAndEnable(c);
}

void World::DisableComponent(Component& c) {
  if (c.enableNotified_) NotifyDisable(c);
}

void World::RequestDestroy(Object& object) { destroyQueue_.emplace_back(&object); }

void World::FlushDestroyed() {
  destroying_ = true;
  // Repeats until the queue stays empty, so what an OnDestroy asks to destroy goes in the same
  // frame. An object that died while queued resolves to null and is skipped.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> queue;
    queue.swap(destroyQueue_);
    for (auto& r : queue)
      if (Object* o = r.Get()) o->DestroyNow();
  }
  destroying_ = false;
}

void World::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (&c == c.GetGameObject().transform_) {
    // A transform goes only with its object.
    DestroyObjectNow(c.GetGameObject());
    return;
  }
  c.StopAllRoutines();
  if (c.enableNotified_) NotifyDisable(c);
  // A component that never had its Awake gets no OnDestroy.
  if (c.awoken_) Guarded(c, "OnDestroy", [&] { LifecycleAccess::OnDestroy(c); });
  c.destroyed_ = true;
  c.Kill();
  auto& list = c.GetGameObject().components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    // Ownership moves to the graveyard instead of ending here, as the caller may be one of this
    // component's own methods.
    graveyard_.push_back(std::move(*it));
    list.erase(it);
  }
}

void World::DestroyObjectNow(GameObject& object) {
  if (!object.IsAlive()) return;
  Ref<GameObject> self(&object);
  std::vector<GameObject*> all;
  CollectHierarchy(object, all);
  std::vector<Ref<GameObject>> refs(all.begin(), all.end());
  // An inactive object had its OnDisable when it was deactivated.
  if (object.live_ && object.ActiveInHierarchy()) NotifyDeactivation(object);
  for (auto& r : refs) {
    GameObject* o = r.Get();
    if (!o) continue;
    // Also stops routines that an OnDisable just started, and those on objects that were already
    // inactive.
    for (auto& c : o->components_) c->StopAllRoutines();
  }
  // Nothing is buried until every OnDestroy has run, so components of the hierarchy can still
  // reach one another in it.
  for (auto& r : refs) {
    GameObject* o = r.Get();
    if (!o) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& cr : comps)
      if (Component* c = cr.Get(); c && c->awoken_ && !c->destroyed_)
        Guarded(*c, "OnDestroy", [&] { LifecycleAccess::OnDestroy(*c); });
  }
  // One of the notices may have destroyed this object already, in which case the nested call has
  // buried it.
  if (!self) return;
  object.transform_->Detach();
  for (auto& r : refs)
    if (GameObject* o = r.Get()) Bury(*o);
}

void World::Bury(GameObject& o) {
  for (auto& c : o.components_) {
    c->destroyed_ = true;
    // Takes the component off the lists without a notice, in case something enabled it again after
    // the deactivation pass.
    c->enableNotified_ = false;
    if (c->updateSlot_ >= 0 && c->updateSlot_ < static_cast<int>(updateList_.size()) &&
        updateList_[c->updateSlot_] == c.get())
      updateList_[c->updateSlot_] = nullptr;
    std::replace(startList_.begin(), startList_.end(), c.get(), static_cast<Component*>(nullptr));
    c->Kill();
  }
  o.Kill();
  // A pending object leaves its batch, so CommitBatch is not handed a dead one.
  for (auto& batch : batches_) std::erase(batch, &o);
  auto it = objects_.find(o.GetInstanceID());
  if (it != objects_.end()) {
    // Moved out before the erase, which would otherwise free the object at once.
    graveyard_.push_back(std::move(it->second));
    objects_.erase(it);
  }
}

void World::FreeGraveyard() {
  // Freed outside any component code, so a component that destroyed its own object
  // never runs on freed memory.
  while (!graveyard_.empty()) {
    std::vector<std::unique_ptr<Object>> dead;
    // Swapped out first, because destructors may bury more objects; the loop then frees those as
    // well.
    dead.swap(graveyard_);
    dead.clear();
  }
}

void World::Register(GameObject&) {}

}  // namespace engine
