#pragma once
#include "engine/core/Trackable.h"

namespace economy {

// Marker of the scene components that interplay controllers react to.
class IInterplayObject : public virtual engine::Trackable {};

}  // namespace economy
