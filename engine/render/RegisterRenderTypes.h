#pragma once

namespace engine {

// Registers the render, animator, interface and inspector-event classes: "Engine.Material,
// Engine", "Engine.Mesh, Engine", "Engine.Sprite, Engine", "Engine.Renderer, Engine",
// "Engine.MeshRenderer, Engine", "Engine.MeshFilter, Engine", "Engine.SkinnedMeshRenderer,
// Engine", "Engine.TrailRenderer, Engine", "Engine.Animator, Engine", "Engine.UI.Image,
// Engine", "Engine.UI.TextLabel, Engine", "Engine.InspectorEvent, Engine" and
// "Engine.InspectorEvent+Call, Engine"; and the inspector method "Clear" of TrailRenderer.
// Safe to call more than once.
void RegisterRenderTypes();

}  // namespace engine
