/*
 * Hands material, mesh and bone state to an Archive by field name, base class fields first, and
 * holds the application's single settings object.
 */
#include "engine/render/Renderers.h"

#include "engine/render/Application.h"
#include "engine/serialization/Archive.h"

namespace engine {

void Material::Serialize(Archive& archive) {
  ScriptableObject::Serialize(archive);
  archive.Field("color", color_);
}

void Renderer::SetSharedMaterial(const Ref<Material>& material) {
  if (materials_.empty())
    materials_.push_back(material);
  else
    materials_.front() = material;
}

void Renderer::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("materials", materials_);
}

void MeshFilter::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("mesh", mesh_);
}

void SkinnedMeshRenderer::Serialize(Archive& archive) {
  Renderer::Serialize(archive);
  archive.Field("mesh", mesh_);
  archive.Field("bones", bones_);
}

ApplicationSettings& Application::Settings() {
  // Built at the first call and shared from then on; the returned reference lets a change reach
  // every later caller.
  static ApplicationSettings settings;
  return settings;
}

}  // namespace engine
