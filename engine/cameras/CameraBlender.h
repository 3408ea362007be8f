#pragma once
// The blending component of the real camera: it puts its object's transform at the
// pose of the live virtual camera (VirtualCamera.h), once per frame in the
// after-update phase (after every LateUpdate, engine/runtime/World.h).
//
// Promises:
// - Between changes it keeps the transform at the live camera's pose, which follows
//   that camera's targets.
// - When the live camera changes, the transform moves from the pose it has to the new
//   camera's pose over `blendTime` seconds of unscaled time (so also at a time scale
//   of 0), eased in and out: at the run that sees the change it has not moved yet, and
//   once the unscaled frame times of the later runs add up to `blendTime` it is at the
//   live pose. A change during a blend starts a new blend from where the transform is.
// - It cuts (takes the live pose at that run) for the first live camera it sees, with
//   a blend time of 0 or less, and when it was disabled and enabled again since its
//   last run: disabling it, changing priorities and enabling it again is a cut, even
//   to the camera that was live already.
// - A destroyed or disabled live camera hands over by the same rule: the next live
//   camera is blended to. With no live camera the transform stays where it is.
#include "engine/cameras/VirtualCamera.h"
#include "engine/scene/Component.h"

namespace engine {

class CameraBlender : public Component {
 public:
  float BlendTime() const { return blendTime_; }
  void SetBlendTime(float seconds) { blendTime_ = seconds; }
  bool IsBlending() const { return blending_; }
  // The camera whose pose it holds or blends to; empty before the first.
  VirtualCamera* Current() const { return current_.Get(); }

  // Data files: "blendTime".
  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Run();

  float blendTime_ = 2.0f;
  int hook_ = 0;
  bool cut_ = false;
  bool blending_ = false;
  bool hadLive_ = false;
  double elapsed_ = 0;
  CameraPose from_;
  Ref<VirtualCamera> current_;
};

}  // namespace engine
