/*
 * Decides which virtual camera counts and works out its pose. OnEnable and OnDisable maintain one
 * shared list in enabling order, Live scans it by priority, and Pose computes position and
 * rotation afresh from the optional targets on each call, so moved targets need no notification.
 */
#include "engine/cameras/VirtualCamera.h"

#include <algorithm>
#include <vector>

#include "engine/serialization/Archive.h"

namespace engine {
namespace {

// Enabled cameras in order of enabling; dead entries are skipped and dropped.
std::vector<Ref<VirtualCamera>>& EnabledCameras() {
  static std::vector<Ref<VirtualCamera>> cameras;
  return cameras;
}

}  // namespace

CameraPose VirtualCamera::Pose() const {
  const Transform& own = GetTransform();
  CameraPose pose{own.Position(), own.Rotation()};
  if (const Transform* follow = follow_.Get()) pose.position = follow->Position() + followOffset_;
  if (const Transform* lookAt = lookAt_.Get()) {
    Vector3 towards = lookAt->Position() - pose.position;
    // A target practically at the camera's position gives no usable direction, so the camera's own
    // rotation stays. Squared lengths are compared, hence the squared epsilon.
    if (math::SqrMagnitude(towards) > math::Epsilon * math::Epsilon) pose.rotation = math::LookRotation(towards, math::Up);
  }
  return pose;
}

VirtualCamera* VirtualCamera::Live() {
  auto& cameras = EnabledCameras();
  std::erase_if(cameras, [](const Ref<VirtualCamera>& c) { return !c; });
  VirtualCamera* live = nullptr;
  for (const Ref<VirtualCamera>& ref : cameras) {
    VirtualCamera* camera = ref.Get();
    if (!camera->IsActiveAndEnabled()) continue;
    // With >= a later entry wins a tie: priorities 10, 20, 20 in enabling order select the third
    // camera.
    if (!live || camera->priority_ >= live->priority_) live = camera;
  }
  return live;
}

void VirtualCamera::OnEnable() {
  auto& cameras = EnabledCameras();
  // Dropping an earlier entry of this camera prevents duplicates and puts it last, which is what
  // Live's tie rule relies on.
  std::erase_if(cameras, [this](const Ref<VirtualCamera>& c) { return !c || c.Get() == this; });
  cameras.emplace_back(this);
}

void VirtualCamera::OnDisable() {
  std::erase_if(EnabledCameras(), [this](const Ref<VirtualCamera>& c) { return !c || c.Get() == this; });
}

void VirtualCamera::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("priority", priority_);
  archive.Field("follow", follow_);
  archive.Field("followOffset", followOffset_);
  archive.Field("lookAt", lookAt_);
}

}  // namespace engine
