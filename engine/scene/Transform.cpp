/*
 * Computes world placement on demand by recursing up the parents from stored local values, and
 * edits the hierarchy. Setters convert world values back to local ones, then call Changed(). Two
 * counts accompany this: hierarchyCount, raised by changes of parent or order, and watchedBelow_,
 * the watcher registrations on a transform and its descendants, which lets notices skip branches
 * without watchers. SetParent ties it together: it records the old placement, detaches, links,
 * restores, and finally reports a change of activity to the World.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/HierarchyVersion.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
std::uint64_t hierarchyCount = 0;
}  // namespace

std::uint64_t HierarchyVersion() { return hierarchyCount; }

Vector3 Transform::Position() const {
  if (!parent_) return localPosition_;
  // Scale applies first, then rotation, then position: local x = 1 under an unrotated parent at x
  // = 5 with scale 2 gives 7.
  return parent_->Position() + parent_->Rotation() * (parent_->LossyScale() * localPosition_);
}

Quaternion Transform::Rotation() const {
  if (!parent_) return localRotation_;
  return math::Normalize(parent_->Rotation() * localRotation_);
}

Vector3 Transform::LossyScale() const {
  if (!parent_) return localScale_;
  return parent_->LossyScale() * localScale_;
}

namespace {
Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
  // An axis scaled to zero yields 0 instead of infinity or NaN.
  auto d = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

// Undoes the steps of Position() in reverse: with an unrotated parent at x = 5 and scale 2, world
// x = 7 becomes (7 - 5) / 2 = 1.
void Transform::SetPosition(const Vector3& p) {
  if (!parent_)
    localPosition_ = p;
  else
    localPosition_ = SafeDivide(math::Inverse(parent_->Rotation()) * (p - parent_->Position()), parent_->LossyScale());
  Changed();
}

void Transform::SetRotation(const Quaternion& q) {
  if (!parent_)
    localRotation_ = math::Normalize(q);
  else
    localRotation_ = math::Normalize(math::Inverse(parent_->Rotation()) * q);
  Changed();
}

void Transform::AddWatcher(PlacementWatcher* watcher) {
  watchers_.push_back(watcher);
  AddWatchedBelow(1);
}

void Transform::RemoveWatcher(PlacementWatcher* watcher) {
  auto it = std::find(watchers_.begin(), watchers_.end(), watcher);
  // An unknown watcher must leave before the counts are lowered, or they would no longer match the
  // lists.
  if (it == watchers_.end()) return;
  watchers_.erase(it);
  AddWatchedBelow(-1);
}

void Transform::AddWatchedBelow(int count) {
  for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += count;
}

void Transform::NotifyWatchers() {
  for (PlacementWatcher* w : watchers_) w->OnPlacementChanged();
  // The count includes this transform's own watchers, so only an excess means more below: a count
  // of 3 with 1 watcher here leaves 2 to reach.
  if (watchedBelow_ > static_cast<int>(watchers_.size()))
    for (Transform* c : children_)
      if (c->watchedBelow_) c->NotifyWatchers();
}

Vector3 Transform::TransformPoint(const Vector3& local) const { return Position() + Rotation() * (LossyScale() * local); }

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return SafeDivide(math::Inverse(Rotation()) * (world - Position()), LossyScale());
}

void Transform::Rotate(const Vector3& eulerDegrees) { SetLocalRotation(localRotation_ * math::Euler(eulerDegrees)); }

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
  Vector3 d = worldPoint - Position();
  // A target at the transform's own position gives no direction, so the rotation is kept.
  if (math::SqrMagnitude(d) > 0) SetRotation(math::LookRotation(d, up));
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::Find(const std::string& name) const {
  for (Transform* c : children_)
    if (c->GetGameObject().Name() == name) return c;
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at this transform, which therefore counts as its own child; SetParent relies on that to
  // refuse a transform as its own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    Scene* scene = GetGameObject().GetScene();
    if (!scene) return 0;
    auto& roots = scene->roots_;
    auto it = std::find(roots.begin(), roots.end(), &GetGameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  ++hierarchyCount;
  std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
  if (!list) return;
  auto it = std::find(list->begin(), list->end(), this);
  if (it == list->end()) return;
  list->erase(it);
  // Clamped after the erase, so the index refers to the remaining siblings: with 3 children, 5
  // becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, this);
}

void Transform::Detach() {
  ++hierarchyCount;
  if (parent_) {
    // The old ancestors lose the count of the whole subtree; this needs parent_ before it is
    // cleared.
    if (watchedBelow_) parent_->AddWatchedBelow(-watchedBelow_);
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
  } else if (Scene* scene = GetGameObject().GetScene()) {
    auto& roots = scene->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), &GetGameObject()), roots.end());
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  ++hierarchyCount;
  GameObject& self = GetGameObject();
  bool wasActive = self.ActiveInHierarchy();
  // World placement depends on the old parent, so it is read before Detach.
  Vector3 worldPos = Position();
  Quaternion worldRot = Rotation();
  Vector3 worldScale = LossyScale();

  Detach();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
    if (watchedBelow_) parent->AddWatchedBelow(watchedBelow_);
    Scene* target = parent->GetGameObject().GetScene();
    if (target != self.GetScene()) {
      // Every descendant takes the new scene too, so the whole subtree stays in one scene.
      std::vector<Transform*> stack{this};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->GetGameObject().scene_ = target;
        for (Transform* c : t->children_) stack.push_back(c);
      }
    }
  } else if (Scene* scene = self.GetScene()) {
    scene->roots_.push_back(&self);
  }

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 parentScale = parent_ ? parent_->LossyScale() : Vector3(1.0f);
    // World scale 2 under a parent of scale 4 becomes local scale 0.5.
    localScale_ = SafeDivide(worldScale, parentScale);
  }
  // Needed even when local values are kept, since the new parent can alter the world placement.
  Changed();

  bool nowActive = self.ActiveInHierarchy();
  // Comes last, so the World is told once links, scene and placement are settled.
  if (World* world = World::TryCurrent(); world && world->IsLive(self) && wasActive != nowActive) {
    if (nowActive)
      world->NotifyActivation(self);
    else
      world->NotifyDeactivation(self);
  }
}

}  // namespace engine
