#pragma once
// The camera director: decides which virtual camera is live. It keeps the level's
// main camera, switches to other cameras on request, and runs timed look-ats through
// its secondary camera. It publishes itself under "CamerasController".
//
// Promises:
// - The camera made live gets priority 10; the one made live before it, if it still
//   exists, gets -1. SetMainCamera is a cut: the blending component is disabled, the
//   camera set, and the blender enabled again. A missing camera is never set: the
//   switch is skipped.
// - ChangeCamera and ResetCamera never complete inside the call, even when idle: each
//   waits, once per frame, until no look-at runs, then sets its camera (a reset the
//   main camera known at that moment). Pending requests all run, in start order; the
//   last one wins.
// - SetLookAt(target, time) ignores a missing target, a request made while a look-at
//   runs (dropped, not queued) and one made with no main camera known. Otherwise the
//   view transform moves to the target and is attached to it, the secondary camera is
//   made live, and after `time` seconds of unscaled time the view transform is
//   detached and the main camera made live again. SetLookAt(target) uses
//   `_defaultLookTime`.
// - A look-at whose target goes away ends as if interrupted. InterruptLooking cancels
//   the running look-at (which then skips its last step), detaches the view transform
//   and resets the camera on the frame loop. The level-unloading event interrupts.
// - Detaching returns the view transform to the director's scene, so it never leaves
//   with a level. A view transform destroyed all the same (with a target) is never
//   moved: the next look-at makes a new one under the director and points the
//   secondary camera's follow and look-at targets at it, with a warning.
// Routines are the director's own: they end if its object is deactivated.
#include <memory>
#include <optional>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/cameras/CameraBlender.h"
#include "engine/cameras/VirtualCamera.h"
#include "engine/scene/Component.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/EventsManager.h"

namespace units {

class CamerasController : public engine::Component {
 public:
  static constexpr const char* CamerasControllerId = "CamerasController";
  static constexpr int LivePriority = 10;
  static constexpr int IdlePriority = -1;

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager);

  void HandleLevelUnloading();

  void SetMainCamera(engine::Ref<engine::VirtualCamera> camera);
  void SetCamera(engine::Ref<engine::VirtualCamera> camera);
  void ChangeCamera(engine::Ref<engine::VirtualCamera> camera);
  void ResetCamera();
  void SetLookAt(engine::Ref<engine::Transform> target);
  void SetLookAt(engine::Ref<engine::Transform> target, float time);
  void InterruptLooking();

  bool IsLooking() const { return _isLooking; }
  engine::VirtualCamera* MainCamera() const { return _mainCamera.Get(); }
  engine::VirtualCamera* ActiveCamera() const { return _activeCamera.Get(); }
  engine::Transform* ViewTransform() const { return _viewTransform.Get(); }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::VirtualCamera> _secondaryCamera;
  engine::Ref<engine::CameraBlender> _brain;
  engine::Ref<engine::Transform> _viewTransform;
  float _defaultLookTime = 2.0f;

 private:
  engine::Task<void> SwitchWhenIdle(engine::Ref<engine::VirtualCamera> camera, bool toMain);
  engine::Task<void> LookAt(engine::Ref<engine::Transform> target, float time);
  // The view transform to move, made anew when it was destroyed; null to skip.
  engine::Transform* UsableViewTransform();
  void DetachViewTransform();

  engine::Ref<engine::VirtualCamera> _mainCamera;
  engine::Ref<engine::VirtualCamera> _activeCamera;
  bool _isLooking = false;
  std::optional<engine::CancellationTokenSource> _cancellationSource;
};

}  // namespace units
