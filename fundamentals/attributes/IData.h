#pragma once
#include "engine/core/Trackable.h"

namespace fundamentals {

// Marker of data objects: attributes, data assets, entries of data lists.
class IData : public virtual engine::Trackable {};

}  // namespace fundamentals
