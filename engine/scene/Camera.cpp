#include "engine/scene/Camera.h"

#include "engine/serialization/Archive.h"

namespace engine {

void Camera::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("fieldOfView", fieldOfView_);
  archive.Field("nearClipPlane", nearClipPlane_);
  archive.Field("farClipPlane", farClipPlane_);
  archive.Field("orthographic", orthographic_);
  archive.Field("depth", depth_);
}

}  // namespace engine
