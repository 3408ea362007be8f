/*
 * Connects scene components to values in the shared registry. Construct reads what is published
 * already, and a subscription held while the component is enabled brings later values. The first
 * two components subscribe in OnEnable only if they have their registry, so for them Construct
 * must come first; CameraReceiver accepts either order by waiting in a routine. The director is
 * looked up again through its reference at each use, so one that has gone is skipped.
 */
#include "units/cameras/CameraComponents.h"

#include "engine/async/Wait.h"
#include "engine/scene/Camera.h"
#include "engine/serialization/Archive.h"

namespace units {

using fundamentals::DataManager;
// The same constant the director publishes itself under, so the two sides cannot drift apart.
constexpr const char* kDirectorId = CamerasController::CamerasControllerId;

// ---------------------------------------------------------------- MainCameraProvider

void MainCameraProvider::Construct(std::shared_ptr<DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  _camerasController = _dataManager->GetDataRef<CamerasController>(kDirectorId);
  if (CamerasController* director = _camerasController.Get()) director->SetMainCamera(_camera);
}

void MainCameraProvider::OnEnable() {
  if (_dataManager)
    _dataManager->SubscribeToDataUpdates<CamerasController>(
        kDirectorId, DataManager::Handler::Bind<&MainCameraProvider::OnDataReceived>(this));
}

// The handler is bound afresh here, so removal relies on the same method and object as in
// OnEnable, not on a stored handler.
void MainCameraProvider::OnDisable() {
  if (_dataManager)
    _dataManager->UnsubscribeToDataUpdates<CamerasController>(
        kDirectorId, DataManager::Handler::Bind<&MainCameraProvider::OnDataReceived>(this));
}

void MainCameraProvider::OnDataReceived(const DataManager::Value& value) {
  // Stored even when the value holds no director: the old reference is dropped and the hand-over
  // below is skipped.
  _camerasController = value.As<CamerasController>();
  if (CamerasController* director = _camerasController.Get()) director->SetMainCamera(_camera);
}

void MainCameraProvider::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_camera", _camera);
}

// ---------------------------------------------------------------- CameraSwitchZone

void CameraSwitchZone::Construct(std::shared_ptr<DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  _camerasController = _dataManager->GetDataRef<CamerasController>(kDirectorId);
}

void CameraSwitchZone::OnEnable() {
  if (_dataManager)
    _dataManager->SubscribeToDataUpdates<CamerasController>(
        kDirectorId, DataManager::Handler::Bind<&CameraSwitchZone::OnDataReceived>(this));
  // Remembers the zone actually subscribed to. _interaction is public and may be reassigned while
  // enabled, and OnDisable must unsubscribe from the old zone.
  _subscribedZone = _interaction;
  if (economy::InteractionZone* zone = _subscribedZone.Get()) {
    zone->OnInteractionStarted.Subscribe<&CameraSwitchZone::HandleInteractionStart>(this);
    zone->OnInteractionStopped.Subscribe<&CameraSwitchZone::HandleInteractionStop>(this);
  }
}

void CameraSwitchZone::OnDisable() {
  if (_dataManager)
    _dataManager->UnsubscribeToDataUpdates<CamerasController>(
        kDirectorId, DataManager::Handler::Bind<&CameraSwitchZone::OnDataReceived>(this));
  if (economy::InteractionZone* zone = _subscribedZone.Get()) {
    zone->OnInteractionStarted.Unsubscribe<&CameraSwitchZone::HandleInteractionStart>(this);
    zone->OnInteractionStopped.Unsubscribe<&CameraSwitchZone::HandleInteractionStop>(this);
  }
  _subscribedZone.Reset();
}

void CameraSwitchZone::OnDataReceived(const DataManager::Value& value) {
  _camerasController = value.As<CamerasController>();
}

void CameraSwitchZone::HandleInteractionStart() {
  if (CamerasController* director = _camerasController.Get()) director->ChangeCamera(_camera);
}

void CameraSwitchZone::HandleInteractionStop() {
  // Goes back to the main camera, not to the one live before. With two overlapping zones, leaving
  // one shows the main camera although the other is still occupied.
  if (CamerasController* director = _camerasController.Get()) director->ResetCamera();
}

void CameraSwitchZone::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_camera", _camera);
  archive.Field("_interaction", _interaction);
}

// ---------------------------------------------------------------- CameraReceiver

DataManager::Handler CameraReceiver::Handler() {
  return DataManager::Handler::Bind<&CameraReceiver::OnCameraReceiveHandler>(this);
}

void CameraReceiver::Construct(std::shared_ptr<DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  // Assigned even when nothing is published under the key, which leaves the canvas without a
  // camera until one arrives.
  if (engine::ui::Canvas* canvas = _canvas.Get())
    canvas->SetWorldCamera(_dataManager->GetDataRef<engine::Camera>(_key));
  // Set last, since this flag lets the waiting routine go on to subscribe.
  _isConstructed = true;
}

void CameraReceiver::OnEnable() {
  // A cancelled source stays cancelled, so each enabling needs a new one.
  _cancellationSource.emplace();
  StartRoutine(SubscribeWhenReady(_cancellationSource->Token()));
}

engine::Task<void> CameraReceiver::SubscribeWhenReady(engine::CancellationToken token) {
  auto waiting = [this] { return !_isConstructed || !IsActiveAndEnabled(); };
  co_await engine::While(waiting, token);
  // State may have changed during the wait. _subscribed keeps a second routine from adding the
  // same handler again.
  if (!IsActiveAndEnabled() || !_dataManager || _subscribed) co_return;
  _dataManager->SubscribeToDataUpdates<engine::Camera>(_key, Handler());
  _subscribed = true;
}

void CameraReceiver::OnDisable() {
  // The routine may not have subscribed yet, hence the flag. _key must still be the one used to
  // subscribe, so it should not change in between.
  if (_dataManager && _subscribed) _dataManager->UnsubscribeToDataUpdates<engine::Camera>(_key, Handler());
  _subscribed = false;
  // Stops a routine that is still waiting, so it cannot subscribe on behalf of a disabled
  // component.
  if (_cancellationSource) _cancellationSource->Cancel();
}

void CameraReceiver::OnCameraReceiveHandler(const DataManager::Value& value) {
  engine::Ref<engine::Camera> camera = value.As<engine::Camera>();
  // An empty publication is ignored, so the canvas keeps its last camera.
  if (!camera) return;
  if (engine::ui::Canvas* canvas = _canvas.Get()) canvas->SetWorldCamera(camera);
}

void CameraReceiver::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_key", _key);
  archive.Field("_canvas", _canvas);
}

}  // namespace units
