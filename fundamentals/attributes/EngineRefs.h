#pragma once
// Stand-ins for engine object types that the engine layer does not have yet. Each is
// a reference to the nearest existing engine base; replace the alias by the real
// type once it exists.
#include "engine/core/Trackable.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace fundamentals {

using MaterialRef = engine::Ref<engine::Asset>;
using MeshRef = engine::Ref<engine::Asset>;
using SpriteRef = engine::Ref<engine::Asset>;
using ColliderRef = engine::Ref<engine::Component>;
using MeshFilterRef = engine::Ref<engine::Component>;
using RendererRef = engine::Ref<engine::Component>;

}  // namespace fundamentals
