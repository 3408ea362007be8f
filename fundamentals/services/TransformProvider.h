/*
 * Publishes a transform in the shared registry under the key type engine::Transform.
 */
#pragma once
#include "engine/scene/Transform.h"
#include "fundamentals/services/DataProvider.h"

namespace fundamentals {

class TransformProvider : public DataProvider<engine::Transform> {};

}  // namespace fundamentals
