#pragma once
// A camera's projection settings. Rendering and ray casts are not modelled: the
// game reads the camera through the shared registry and takes its transform.
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
 public:
  // Vertical field of view, in degrees.
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }
  float FarClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float distance) { farClipPlane_ = distance; }
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
  // Drawing order among cameras: higher draws later.
  float Depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }

  void Serialize(Archive& archive) override;

 private:
  float fieldOfView_ = 60.0f;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000.0f;
  bool orthographic_ = false;
  float depth_ = 0.0f;
};

}  // namespace engine
