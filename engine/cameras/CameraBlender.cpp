/*
 * Moves its own transform to the live virtual camera's pose through a hook that exists only
 * between OnEnable and OnDisable. Each run compares the live camera with the remembered one, then
 * either cuts or blends from the pose held when the change was seen.
 */
#include "engine/cameras/CameraBlender.h"

#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"

namespace engine {

void CameraBlender::OnEnable() {
  cut_ = true;
  // The hook captures a Ref instead of the raw pointer, so a call after the blender is destroyed
  // finds it empty.
  Ref<CameraBlender> self(this);
  hook_ = World::Current().AddHook(FramePhase::AfterUpdate, [self] {
    if (CameraBlender* blender = self.Get()) blender->Run();
  });
}

void CameraBlender::OnDisable() {
  if (World* world = World::TryCurrent(); world && hook_) world->RemoveHook(hook_);
  hook_ = 0;
}

void CameraBlender::Run() {
  const bool cut = cut_;
  // Used up even when no camera is live, so one appearing later is blended to if another was held
  // before.
  cut_ = false;
  VirtualCamera* live = VirtualCamera::Live();
  if (!live) return;
  Transform& own = GetTransform();
  // A destroyed current camera tests empty, so its successor counts as a change.
  if (live != current_.Get()) {
    current_ = Ref<VirtualCamera>(live);
    blending_ = !(cut || !hadLive_ || blendTime_ <= 0);
    hadLive_ = true;
    elapsed_ = 0;
    from_ = {own.Position(), own.Rotation()};
  } else if (cut) {
    blending_ = false;
  } else if (blending_) {
    elapsed_ += Time::UnscaledDeltaTime();
  }

  CameraPose target = live->Pose();
  if (blending_) {
    // Double sums of frame times reach round blend times; the tolerance absorbs the rest.
    double share = elapsed_ / blendTime_;
    float t = share >= 1.0 - 1e-6 ? 1.0f : static_cast<float>(share);
    // Smoothstep: with a blend time of 2 and 0.5 elapsed, t is 0.25 and eased is 0.15625; the
    // slope is zero at both ends.
    float eased = t * t * (3.0f - 2.0f * t);
    own.SetPosition(math::Lerp(from_.position, target.position, eased));
    own.SetRotation(math::Slerp(from_.rotation, target.rotation, eased));
    if (t >= 1.0f) blending_ = false;
    return;
  }
  own.SetPosition(target.position);
  own.SetRotation(target.rotation);
}

void CameraBlender::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("blendTime", blendTime_);
}

}  // namespace engine
