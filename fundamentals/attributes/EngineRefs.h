#pragma once
// The engine object types that reference attributes hold.
#include "engine/core/Trackable.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace fundamentals {

using MaterialRef = engine::Ref<engine::Material>;
using MeshRef = engine::Ref<engine::Mesh>;
using SpriteRef = engine::Ref<engine::Sprite>;
using ColliderRef = engine::Ref<engine::Collider>;
using MeshFilterRef = engine::Ref<engine::MeshFilter>;
using RendererRef = engine::Ref<engine::Renderer>;

}  // namespace fundamentals
