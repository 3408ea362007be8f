#pragma once
// Walkable ground for the navigation mesh (see NavMesh.h for the model).
//
// The footprint is a box on this object's transform: "center" and "size" when the
// size is set (not all zero); otherwise the BoxCollider of the same object; otherwise
// a unit box, so a ground object scaled to 100 x 1 x 100 covers 100 x 100. Agents walk
// on the box's top. It counts while it is active and enabled, from the next build.
#include "engine/core/Math.h"
#include "engine/navigation/NavMeshGrid.h"
#include "engine/scene/Component.h"

namespace engine {

class NavMeshSurface : public Component {
 public:
  Vector3 Center() const { return center_; }
  void SetCenter(const Vector3& center) { center_ = center; }
  Vector3 Size() const { return size_; }
  void SetSize(const Vector3& size) { size_ = size; }

  // Rebuilds the navigation mesh of this object's World (NavMesh::Build).
  void BuildNavMesh();
  // The footprint in world space, as of now.
  navigation::Box WorldBox() const;

  void Serialize(Archive& archive) override;

 private:
  Vector3 center_{0.0f};
  Vector3 size_{0.0f};
};

}  // namespace engine
