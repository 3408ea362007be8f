#pragma once
// A loaded scene: its root objects, in order. Scenes are owned by the World; hold a
// Ref<Scene>, which tests as empty once the scene is unloaded.
#include <string>
#include <vector>

#include "engine/core/Trackable.h"

namespace engine {

class GameObject;

class Scene final : public Trackable {
 public:
  const std::string& Name() const { return name_; }
  // The asset key it was loaded from ("" for scenes made in code).
  const std::string& Key() const { return key_; }
  bool IsLoaded() const { return loaded_; }
  bool IsPersistent() const { return persistent_; }
  const std::vector<GameObject*>& RootObjects() const { return roots_; }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  void Kill() { MarkDead(); }
  std::string name_;
  std::string key_;
  bool loaded_ = true;
  bool persistent_ = false;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
