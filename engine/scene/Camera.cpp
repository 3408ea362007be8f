/*
 * Converts between screen pixels and world space for a camera placed by its transform, and keeps a
 * shared list of enabled cameras from which the main one is picked. Both conversions pass through
 * coordinates from -1 to 1 across the screen, so they must use the same scale factors to stay
 * inverses. OnEnable and OnDisable maintain the list that Main() searches.
 */
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/ui/Screen.h"

namespace engine {
namespace {

// Enabled cameras in order of enabling; dead entries are skipped and dropped.
std::vector<Ref<Camera>>& EnabledCameras() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

float TanHalfFov(float fieldOfView) { return std::tan(fieldOfView * 0.5f * math::Deg2Rad); }

}  // namespace

float Camera::Aspect() const { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
  const Transform& t = GetTransform();
  Quaternion rotation = t.Rotation();
  Vector2 size = Screen::Size();
  // Maps pixels to -1..1: on a screen 800 wide, x = 600 gives 600 / 800 * 2 - 1 = 0.5.
  float nx = screenPoint.x / size.x * 2.0f - 1.0f;
  float ny = screenPoint.y / size.y * 2.0f - 1.0f;
  float aspect = Aspect();
  Ray ray;
  if (orthographic_) {
    // Here the pixel shifts the origin, while the direction is the same for the whole screen.
    Vector3 local{nx * orthographicSize_ * aspect, ny * orthographicSize_, nearClipPlane_};
    ray.origin = t.Position() + rotation * local;
    ray.direction = rotation * math::Forward;
    return ray;
  }
  float tanHalf = TanHalfFov(fieldOfView_);
  // This point lies at depth 1, so multiplying it by nearClipPlane_ puts the origin on the near
  // plane.
  Vector3 local{nx * tanHalf * aspect, ny * tanHalf, 1.0f};
  ray.origin = t.Position() + rotation * (local * nearClipPlane_);
  ray.direction = math::Normalize(rotation * local);
  return ray;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
  const Transform& t = GetTransform();
  Vector3 local = math::Inverse(t.Rotation()) * (worldPoint - t.Position());
  Vector2 size = Screen::Size();
  float aspect = Aspect();
  float nx, ny;
  if (orthographic_) {
    nx = local.x / (orthographicSize_ * aspect);
    ny = local.y / orthographicSize_;
  } else {
    // A point in the camera's own plane has no projection; keep the result finite.
    float depth = std::fabs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
    float tanHalf = TanHalfFov(fieldOfView_);
    nx = local.x / (depth * tanHalf * aspect);
    ny = local.y / (depth * tanHalf);
  }
  // Returns local.z, not the adjusted depth, so the sign and true distance survive.
  return {(nx + 1.0f) * 0.5f * size.x, (ny + 1.0f) * 0.5f * size.y, local.z};
}

Camera* Camera::Main() {
  auto& cameras = EnabledCameras();
  std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
  for (const Ref<Camera>& ref : cameras) {
    Camera* camera = ref.Get();
    // The tag is compared on each call, so retagging a camera needs no update of the list.
    if (camera->IsActiveAndEnabled() && camera->GetGameObject().Tag() == kMainCameraTag) return camera;
  }
  return nullptr;
}

void Camera::OnEnable() {
  auto& cameras = EnabledCameras();
  // Removing its own entry first prevents duplicates and puts a re-enabled camera last in the
  // order.
  std::erase_if(cameras, [this](const Ref<Camera>& c) { return !c || c.Get() == this; });
  cameras.emplace_back(this);
}

void Camera::OnDisable() {
  std::erase_if(EnabledCameras(), [this](const Ref<Camera>& c) { return !c || c.Get() == this; });
}

void Camera::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("fieldOfView", fieldOfView_);
  archive.Field("nearClipPlane", nearClipPlane_);
  archive.Field("farClipPlane", farClipPlane_);
  archive.Field("orthographic", orthographic_);
  archive.Field("orthographicSize", orthographicSize_);
  archive.Field("depth", depth_);
}

}  // namespace engine
