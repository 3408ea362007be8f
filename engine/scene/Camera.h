#pragma once
// A camera's projection settings, its screen rays and the main-camera lookup.
// Nothing is rendered: the game reads the camera through the shared registry and
// takes its transform; the input casts rays through it.
//
// Promises:
// - Screen points are in pixels from the bottom-left corner (y up) of the screen
//   (engine/ui/Screen.h); the camera covers the whole screen, aspect = width/height.
// - Projection follows the transform's world position and rotation (not its scale):
//   a perspective camera looks along its forward axis with the vertical field of
//   view; an orthographic one spans 2 x orthographicSize vertically.
// - ScreenPointToRay starts on the near clip plane and has a unit direction;
//   WorldToScreenPoint gives pixels in x, y and the depth along the forward axis in z
//   (negative behind the camera), and is the inverse of the ray for points on it.
// - Main(): the first camera, in order of enabling, that is enabled, active in the
//   hierarchy and tagged "MainCamera"; null when there is none.
// A subclass that overrides OnEnable or OnDisable must call the Camera's.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  // Vertical field of view, in degrees.
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }
  float FarClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float distance) { farClipPlane_ = distance; }
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
  // Half the vertical extent of an orthographic view, in world units.
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  // Drawing order among cameras: higher draws later.
  float Depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  float Aspect() const;

  Ray ScreenPointToRay(const Vector3& screenPoint) const;
  Ray ScreenPointToRay(const Vector2& screenPoint) const { return ScreenPointToRay(Vector3(screenPoint, 0.0f)); }
  Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;

  static Camera* Main();

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float fieldOfView_ = 60.0f;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000.0f;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  float depth_ = 0.0f;
};

}  // namespace engine
