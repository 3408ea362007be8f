#pragma once
// Virtual cameras: the poses the real camera may take, chosen by priority. Nothing is
// drawn; the blending component (CameraBlender.h) moves the real camera's transform.
//
// Promises:
// - Live(): of the cameras enabled and active in the hierarchy, the one of highest
//   priority; of equal priorities, the one enabled last. Null when none is enabled. A
//   camera stops counting when it is disabled or destroyed, so the next one by the
//   same rule is live from then on.
// - Pose: with a follow target, the target's world position plus the world offset,
//   else the camera's own world position; with a look-at target away from that
//   position, the rotation that looks at it with world up, else the camera's own world
//   rotation. A destroyed target counts as none.
// A subclass that overrides OnEnable or OnDisable must call the VirtualCamera's.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

struct CameraPose {
  Vector3 position{0.0f};
  Quaternion rotation = math::Identity;
};

class VirtualCamera : public Component {
 public:
  int Priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }

  const Ref<Transform>& Follow() const { return follow_; }
  void SetFollow(Ref<Transform> target) { follow_ = std::move(target); }
  Vector3 FollowOffset() const { return followOffset_; }
  void SetFollowOffset(const Vector3& offset) { followOffset_ = offset; }
  const Ref<Transform>& LookAt() const { return lookAt_; }
  void SetLookAt(Ref<Transform> target) { lookAt_ = std::move(target); }

  CameraPose Pose() const;

  static VirtualCamera* Live();
  bool IsLive() const { return Live() == this; }

  // Data files: "priority", "follow", "followOffset", "lookAt".
  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int priority_ = 10;
  Ref<Transform> follow_;
  Vector3 followOffset_{0.0f};
  Ref<Transform> lookAt_;
};

}  // namespace engine
