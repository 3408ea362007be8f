/*
 * Turns the navigation components into world-space boxes and handles their saved fields. Both
 * WorldBox methods go through BoxOn, which reads the transform at the time of the call, so a box
 * held by a caller does not follow later movement.
 */
#include <cmath>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"

namespace engine {

namespace {

navigation::Box BoxOn(const Transform& t, const Vector3& center, const Vector3& size) {
  Vector3 scale = t.LossyScale();
  Quaternion rotation = t.Rotation();
  // The center is scaled, then rotated, then moved. The absolute value keeps half extents
  // non-negative under a mirrored scale: size 1 at scale -100 gives 50.
  return {t.Position() + rotation * (scale * center), rotation, glm::abs(scale * size) * 0.5f};
}

}  // namespace

void NavMeshSurface::BuildNavMesh() { NavMesh::Build(); }

navigation::Box NavMeshSurface::WorldBox() const {
  // One non-zero axis is enough to choose this branch; otherwise center_ is ignored too.
  if (size_ != Vector3(0.0f)) return BoxOn(GetTransform(), center_, size_);
  if (auto* box = GetGameObject().GetComponent<BoxCollider>()) return BoxOn(GetTransform(), box->Center(), box->Size());
  return BoxOn(GetTransform(), Vector3(0.0f), Vector3(1.0f));
}

void NavMeshSurface::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("center", center_);
  archive.Field("size", size_);
}

navigation::Box NavMeshObstacle::WorldBox() const { return BoxOn(GetTransform(), center_, size_); }

void NavMeshObstacle::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("center", center_);
  archive.Field("size", size_);
}

}  // namespace engine
