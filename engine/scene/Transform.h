#pragma once
// Placement of a scene object: local position, rotation and scale under a parent.
//
// Promises: world values compose the parents' (position = parent position + parent
// rotation * (parent scale * local position); rotation = parent rotation * local
// rotation; scale multiplies component-wise). SetParent keeps the world placement by
// default; SetParent(parent, false) keeps the local placement. Children keep their
// order of parenting. A watcher added to a transform hears of every change of its
// world placement: its own or an ancestor's local placement, or a new parent.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Told when the world placement of a watched transform changes (the physics world
// caches collider shapes so). Called during the change: read, do not move things.
class PlacementWatcher {
 public:
  virtual void OnPlacementChanged() = 0;

 protected:
  ~PlacementWatcher() = default;
};

class Transform final : public Component {
 public:
  Vector3 LocalPosition() const { return localPosition_; }
  Quaternion LocalRotation() const { return localRotation_; }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Changed();
  }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = math::Normalize(q);
    Changed();
  }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Changed();
  }
  Vector3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) {
    localRotation_ = math::Euler(e);
    Changed();
  }

  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 LossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vector3 Forward() const { return Rotation() * math::Forward; }
  Vector3 Right() const { return Rotation() * math::Right; }
  Vector3 Up() const { return Rotation() * math::Up; }
  void SetForward(const Vector3& f) { SetRotation(math::LookRotation(f)); }

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const { return math::Inverse(Rotation()) * world; }
  void Translate(const Vector3& worldDelta) { SetPosition(Position() + worldDelta); }
  void Rotate(const Vector3& eulerDegrees);  // in local space
  void LookAt(const Vector3& worldPoint, const Vector3& up = math::Up);

  Transform* Parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  const std::vector<Transform*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  Transform* Find(const std::string& name) const;  // a direct child by name
  bool IsChildOf(const Transform& ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);

  void Serialize(Archive& archive) override;

  // The watcher must be removed before it goes.
  void AddWatcher(PlacementWatcher* watcher);
  void RemoveWatcher(PlacementWatcher* watcher);

 private:
  friend class GameObject;
  friend class World;
  void Detach();
  void Changed() {
    if (watchedBelow_) NotifyWatchers();
  }
  void NotifyWatchers();
  void AddWatchedBelow(int count);

  Vector3 localPosition_{0.0f};
  Quaternion localRotation_ = math::Identity;
  Vector3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::vector<PlacementWatcher*> watchers_;
  int watchedBelow_ = 0;  // watchers here and below, so unwatched subtrees are skipped
};

}  // namespace engine
