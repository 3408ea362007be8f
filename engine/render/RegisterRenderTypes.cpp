/*
 * Ties the class names found in data, such as the "$type" of an asset, to the C++ types. The
 * strings are part of the data format: renaming a C++ class leaves them as they are, while
 * changing one cuts off the data that carries it.
 */
#include "engine/render/RegisterRenderTypes.h"

#include "engine/animation/Animator.h"
#include "engine/di/RegisterClass.h"
#include "engine/events/InspectorEvent.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderers.h"
#include "engine/serialization/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace engine {

void RegisterRenderTypes() {
  RegisterClass<Material>("Engine.Material, Engine");
  RegisterClass<Mesh>("Engine.Mesh, Engine");
  RegisterClass<Sprite>("Engine.Sprite, Engine");
  TypeRegistry::RegisterName<Renderer>("Engine.Renderer, Engine");
  RegisterClass<MeshRenderer>("Engine.MeshRenderer, Engine");
  RegisterClass<MeshFilter>("Engine.MeshFilter, Engine");
  RegisterClass<SkinnedMeshRenderer>("Engine.SkinnedMeshRenderer, Engine");
  RegisterClass<TrailRenderer>("Engine.TrailRenderer, Engine");
  RegisterClass<Animator>("Engine.Animator, Engine");
  RegisterClass<ParticleSystem>("Engine.ParticleSystem, Engine");
  RegisterClass<ui::Image>("Engine.UI.Image, Engine");
  RegisterClass<ui::TextLabel>("Engine.UI.TextLabel, Engine");
  TypeRegistry::RegisterName<InspectorEvent>("Engine.InspectorEvent, Engine");
  TypeRegistry::RegisterName<InspectorEvent::Call>("Engine.InspectorEvent+Call, Engine");

  // The method is a template argument, so it is bound at compile time; the string is the name it
  // is registered under.
  InspectorEvent::RegisterMethod<&TrailRenderer::Clear>("Clear");
}

}  // namespace engine
