#pragma once
// A box that carves a hole into the navigation mesh (see NavMesh.h): "center" and
// "size" on this object's transform (a unit box by default). It counts while it is
// active and enabled, from the next build.
#include "engine/core/Math.h"
#include "engine/navigation/NavMeshGrid.h"
#include "engine/scene/Component.h"

namespace engine {

class NavMeshObstacle : public Component {
 public:
  Vector3 Center() const { return center_; }
  void SetCenter(const Vector3& center) { center_ = center; }
  Vector3 Size() const { return size_; }
  void SetSize(const Vector3& size) { size_ = size; }

  // The box in world space, as of now.
  navigation::Box WorldBox() const;

  void Serialize(Archive& archive) override;

 private:
  Vector3 center_{0.0f};
  Vector3 size_{1.0f};
};

}  // namespace engine
