/*
 * Chooses the live virtual camera by raising one priority and lowering the previous one, and each
 * switch ends in SetCamera. Camera requests and look-ats run as routines that share _isLooking:
 * LookAt sets it, its normal end or InterruptLooking clears it, and waiting switches proceed once
 * it is clear. During a look-at the view transform hangs under the target, so it must be detached
 * before the target is destroyed.
 */
#include "units/cameras/CamerasController.h"

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/services/Events.h"

namespace units {

using engine::Ref;
using engine::Transform;
using engine::VirtualCamera;

namespace {

// Gone, or about to be destroyed (with an ancestor) at the end of the frame.
bool IsGone(const Ref<Transform>& target) {
  // A destroy request on a parent takes the target with it but marks only the parent, so the whole
  // chain is searched.
  for (const Transform* t = target.Get(); t; t = t->Parent())
    if (t->GetGameObject().IsDestroyRequested()) return true;
  return !target;
}

}  // namespace

void CamerasController::Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                                  std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  if (dataManager) dataManager->SetData<CamerasController>(CamerasControllerId, Ref<engine::Trackable>(this));
  if (eventsManager)
    eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &CamerasController::HandleLevelUnloading>(this);
}

// A look-at would otherwise hold the next level's camera changes until its time is up.
void CamerasController::HandleLevelUnloading() { InterruptLooking(); }

void CamerasController::SetMainCamera(Ref<VirtualCamera> camera) {
  engine::CameraBlender* brain = _brain.Get();
  if (brain) brain->SetEnabled(false);
  // Stored even when empty. The live camera then stays as it is, but resets change nothing and
  // look-ats are refused.
  _mainCamera = camera;
  SetCamera(camera);
  if (brain) brain->SetEnabled(true);
}

void CamerasController::SetCamera(Ref<VirtualCamera> camera) {
  VirtualCamera* next = camera.Get();
  if (!next) return;
  // Lowered before the new one is raised: when the same camera is set again it goes to -1 and then
  // to 10, while the reverse order would leave it at -1.
  if (VirtualCamera* active = _activeCamera.Get()) active->SetPriority(IdlePriority);
  _activeCamera = camera;
  next->SetPriority(LivePriority);
}

void CamerasController::ChangeCamera(Ref<VirtualCamera> camera) { StartRoutine(SwitchWhenIdle(std::move(camera), false)); }

void CamerasController::ResetCamera() { StartRoutine(SwitchWhenIdle({}, true)); }

engine::Task<void> CamerasController::SwitchWhenIdle(Ref<VirtualCamera> camera, bool toMain) {
  auto idle = [this] { return !_isLooking; };
  co_await engine::Until(idle);
  SetCamera(toMain ? _mainCamera : camera);
}

void CamerasController::SetLookAt(Ref<Transform> target) { SetLookAt(std::move(target), _defaultLookTime); }

void CamerasController::SetLookAt(Ref<Transform> target, float time) { StartRoutine(LookAt(std::move(target), time)); }

engine::Task<void> CamerasController::LookAt(Ref<Transform> target, float time) {
  if (IsGone(target) || _isLooking || !_mainCamera) co_return;
  Transform* view = UsableViewTransform();
  if (!view) co_return;
  _cancellationSource.emplace();
  const engine::CancellationToken token = _cancellationSource->Token();
  view->SetPosition(target->Position());
  view->SetParent(target.Get());
  SetCamera(_secondaryCamera);
  // There is no suspension between the check of this flag above and this line, so two look-ats
  // cannot both get through.
  _isLooking = true;

  const double start = engine::Time::UnscaledTimeAsDouble();
  auto over = [target, start, time] {
    // The small tolerance absorbs rounding: with a time of 2, an elapsed 1.9999999999 ends the
    // look-at now and not a frame later.
    return IsGone(target) || engine::Time::UnscaledTimeAsDouble() - start >= static_cast<double>(time) - 1e-9;
  };
  co_await engine::Until(over, token);
  // A requested destruction takes effect at the end of the frame, so interrupting now can still
  // detach the view transform in time.
  if (IsGone(target)) {
    InterruptLooking();
    co_return;
  }
  // The main camera is set below without another wait, so switches held back by this flag run
  // afterwards and win.
  _isLooking = false;
  DetachViewTransform();
  SetCamera(_mainCamera);
}

// Also works when no look-at is running: the main camera is still requested.
void CamerasController::InterruptLooking() {
  if (_cancellationSource) _cancellationSource->Cancel();
  _isLooking = false;
  DetachViewTransform();
  ResetCamera();
}

Transform* CamerasController::UsableViewTransform() {
  Transform* view = _viewTransform.Get();
  if (view && !view->GetGameObject().IsDestroyRequested()) return view;
  // The address outlives the object: null means no transform was ever assigned, anything else that
  // it was destroyed.
  const void* lost = _viewTransform.Address();
  if (!lost) {
    engine::Log::Warning("CamerasController: no view transform; the look-at is skipped");
    return nullptr;
  }
  engine::Log::Warning("CamerasController: the view transform was destroyed; a new one is made");
  view = &engine::World::Current().CreateObject("ViewPoint", &GetTransform())->GetTransform();
  if (VirtualCamera* secondary = _secondaryCamera.Get()) {
    // Compared by address, because a destroyed target reads as null. Targets that pointed
    // elsewhere are left alone.
    if (secondary->Follow().Address() == lost) secondary->SetFollow(Ref<Transform>(view));
    if (secondary->LookAt().Address() == lost) secondary->SetLookAt(Ref<Transform>(view));
  }
  _viewTransform = Ref<Transform>(view);
  return view;
}

void CamerasController::DetachViewTransform() {
  Transform* view = _viewTransform.Get();
  if (!view) return;
  view->SetParent(nullptr);
  engine::Scene* home = GetGameObject().GetScene();
  if (home && view->GetGameObject().GetScene() != home) engine::World::Current().MoveToScene(view->GetGameObject(), *home);
}

void CamerasController::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  // Only the configured parts are stored; the main and active cameras are runtime state and come
  // in through SetMainCamera.
  archive.Field("_secondaryCamera", _secondaryCamera);
  archive.Field("_brain", _brain);
  archive.Field("_viewTransform", _viewTransform);
  archive.Field("_defaultLookTime", _defaultLookTime);
}

}  // namespace units
