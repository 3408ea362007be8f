#pragma once
// Components: the behaviour attached to scene objects.
//
// Lifecycle promises (all on the main thread, in this order):
// - Awake: once, when the component first belongs to an object that is active in the
//   hierarchy of a live scene. For a batch of new objects (a loaded scene, an
//   instantiated template) every object of the batch is injected first, then every
//   Awake of the batch runs, then every OnEnable.
// - OnEnable / OnDisable: each time the component becomes, or stops being, enabled
//   and active in the hierarchy. Deactivating an object disables its enabled
//   components synchronously, children included, and ends their routines.
// - Start: once, before the component's first Update, in the update phase of the
//   frame after (or of) its first enabling.
// - Update (each frame), LateUpdate (after all updates and waits), FixedUpdate (each
//   physics step): only while enabled and active in the hierarchy.
// - OnDestroy: when the component or its object is destroyed, if it had awoken.
// - OnApplicationQuit, OnApplicationPause(paused): on every live component.
// A component's enabled flag toggles on its own (SetEnabled).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class RoutineSet;
template <class T>
class Task;
class Collider;
struct Collision;
class Component;

namespace detail {
// What GetComponent<T> learns of a component class: per looked-up class (by a small
// id of its own), where its part lies in the component, or that it has none. A class
// is cast by dynamic_cast once; later lookups are an index and an add.
struct ComponentCasts {
  static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
  static constexpr std::ptrdiff_t kNone = PTRDIFF_MAX;
  std::vector<std::ptrdiff_t> offsets;
};
int NextLookupId();
template <class T>
int LookupId() {
  static const int id = NextLookupId();
  return id;
}
ComponentCasts& CastsOf(const std::type_info& type);
}  // namespace detail

// The component as a T (a class or an interface it implements), or nullptr: the
// answer of dynamic_cast, remembered per component class.
template <class T>
T* ComponentAs(Component* c);

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject& GetGameObject() const { return *gameObject_; }
  Transform& GetTransform() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy of a live scene.
  bool IsActiveAndEnabled() const { return enableNotified_; }

  // Runs a routine owned by this component: it ends, never to be resumed, when the
  // object is deactivated or the component destroyed.
  void StartRoutine(Task<void> routine);
  void StopAllRoutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

  void DestroyNow() override;

 private:
  friend class GameObject;
  friend class World;
  friend class LifecycleAccess;

  template <class T>
  friend T* ComponentAs(Component* c);

  GameObject* gameObject_ = nullptr;
  detail::ComponentCasts* casts_ = nullptr;  // of its class, found on first lookup
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;
  bool destroyed_ = false;
  int updateSlot_ = -1;
  std::unique_ptr<RoutineSet> routines_;
};

template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    if (!c->casts_) c->casts_ = &detail::CastsOf(typeid(*c));
    std::vector<std::ptrdiff_t>& offsets = c->casts_->offsets;
    const auto id = static_cast<std::size_t>(detail::LookupId<T>());
    if (id >= offsets.size()) offsets.resize(id + 1, detail::ComponentCasts::kUnknown);
    std::ptrdiff_t& offset = offsets[id];
    if (offset == detail::ComponentCasts::kUnknown) {
      T* t = dynamic_cast<T*>(c);
      offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : detail::ComponentCasts::kNone;
      return t;
    }
    if (offset == detail::ComponentCasts::kNone) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
  }
}

// The frame loop's access to the lifecycle notices of components.
class LifecycleAccess {
 public:
  static void Awake(Component& c) { c.Awake(); }
  static void OnEnable(Component& c) { c.OnEnable(); }
  static void Start(Component& c) { c.Start(); }
  static void Update(Component& c) { c.Update(); }
  static void LateUpdate(Component& c) { c.LateUpdate(); }
  static void FixedUpdate(Component& c) { c.FixedUpdate(); }
  static void OnDisable(Component& c) { c.OnDisable(); }
  static void OnDestroy(Component& c) { c.OnDestroy(); }
  static void OnApplicationQuit(Component& c) { c.OnApplicationQuit(); }
  static void OnApplicationPause(Component& c, bool paused) { c.OnApplicationPause(paused); }
  static void OnTriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
  static void OnTriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
  static void OnCollisionEnter(Component& c, const Collision& collision) { c.OnCollisionEnter(collision); }
};

}  // namespace engine
