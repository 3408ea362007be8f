#pragma once
// Engine objects: scene objects, their components and loaded assets.
//
// Promises:
// - Every engine object has a stable integer instance id, unique within the run.
// - Destroy() is deferred: the object stays usable until the destruction step at the
//   end of the frame, where it is disabled, notified and freed; from then on every
//   Ref to it tests as empty. DestroyImmediate() does the same at once.
#include <string>

#include "engine/core/Trackable.h"

namespace engine {

class Object : public virtual Trackable {
 public:
  Object();
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // True once Destroy was called (the object may still exist until the end of frame).
  bool IsDestroyRequested() const { return destroyRequested_; }

  static void Destroy(Object* object);
  static void DestroyImmediate(Object* object);

 protected:
  // Carries out the destruction; called by the frame loop's destruction step.
  virtual void DestroyNow() = 0;

 private:
  friend class World;
  void Kill() {
    destroyRequested_ = true;
    MarkDead();
  }

  int instanceId_;
  std::string name_;
  bool destroyRequested_ = false;
};

// An asset: an engine object owned by the asset store, shared by whoever loads it.
// Assets are not destroyed during a run unless released.
class Asset : public Object {
 public:
  // The key under which it was loaded ("" for assets made in code).
  const std::string& AssetKey() const { return assetKey_; }
  void SetAssetKey(std::string key) { assetKey_ = std::move(key); }

 protected:
  void DestroyNow() override;

 private:
  std::string assetKey_;
};

// A configuration or data asset with serialized fields of its own.
class ScriptableObject : public Asset {};

}  // namespace engine
