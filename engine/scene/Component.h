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
#include <memory>
#include <string>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class RoutineSet;
template <class T>
class Task;
class Collider;
struct Collision;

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

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;
  bool destroyed_ = false;
  int updateSlot_ = -1;
  std::unique_ptr<RoutineSet> routines_;
};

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
