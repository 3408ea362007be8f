#pragma once
// Headless renderer components: they keep and report their state; nothing draws.
//
// Promises: Materials() is a copy of the material slots, so changing it changes
// nothing until it is passed to SetMaterials. The shared material is slot 0; setting
// it on a renderer without slots makes one.
#include <vector>

#include "engine/render/RenderAssets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Renderer : public Component {
 public:
  Ref<Material> SharedMaterial() const { return materials_.empty() ? Ref<Material>() : materials_.front(); }
  void SetSharedMaterial(const Ref<Material>& material);

  std::vector<Ref<Material>> Materials() const { return materials_; }
  void SetMaterials(std::vector<Ref<Material>> materials) { materials_ = std::move(materials); }
  int MaterialCount() const { return static_cast<int>(materials_.size()); }

  void Serialize(Archive& archive) override;

 private:
  std::vector<Ref<Material>> materials_;
};

class MeshRenderer final : public Renderer {};

class MeshFilter final : public Component {
 public:
  Ref<Mesh> SharedMesh() const { return mesh_; }
  void SetSharedMesh(const Ref<Mesh>& mesh) { mesh_ = mesh; }

  void Serialize(Archive& archive) override;

 private:
  Ref<Mesh> mesh_;
};

class SkinnedMeshRenderer final : public Renderer {
 public:
  Ref<Mesh> SharedMesh() const { return mesh_; }
  void SetSharedMesh(const Ref<Mesh>& mesh) { mesh_ = mesh; }

  // The bone list as authored: entries may be empty.
  const std::vector<Ref<Transform>>& Bones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }

  void Serialize(Archive& archive) override;

 private:
  Ref<Mesh> mesh_;
  std::vector<Ref<Transform>> bones_;
};

class TrailRenderer final : public Renderer {
 public:
  // Drops the trail drawn so far; counted so that tests can see it.
  void Clear() { ++clearCount_; }
  int ClearCount() const { return clearCount_; }

 private:
  int clearCount_ = 0;
};

}  // namespace engine
