#pragma once
#include "engine/scene/Camera.h"
#include "fundamentals/services/DataProvider.h"

namespace fundamentals {

// Publishes a camera; the main camera's provider uses the id "Main Camera".
class CameraProvider : public DataProvider<engine::Camera> {};

}  // namespace fundamentals
