#pragma once
// The scene components that work with the camera director, found under
// "CamerasController" in the shared registry.
//
// - MainCameraProvider hands its level's main camera to the director: at injection
//   when the director is published already, and whenever it is published later while
//   the provider is enabled.
// - CameraSwitchZone makes its camera live (ChangeCamera) when its interaction zone
//   starts and resets the camera when it stops; with no director known it does nothing.
// - CameraReceiver gives a canvas its rendering camera: the camera under `_key` at
//   injection (or none), then each camera published under that key, from the first
//   frame after it is enabled once it has been injected.
#include <memory>
#include <optional>
#include <string>

#include "economy/zones/InteractionZone.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/cameras/VirtualCamera.h"
#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "fundamentals/services/DataManager.h"
#include "units/cameras/CamerasController.h"

namespace units {

class MainCameraProvider : public engine::Component {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);
  void OnDataReceived(const fundamentals::DataManager::Value& value);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::VirtualCamera> _camera;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<CamerasController> _camerasController;
};

class CameraSwitchZone : public engine::Component {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);
  void OnDataReceived(const fundamentals::DataManager::Value& value);
  void HandleInteractionStart();
  void HandleInteractionStop();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::VirtualCamera> _camera;
  engine::Ref<economy::InteractionZone> _interaction;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<CamerasController> _camerasController;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<economy::InteractionZone> _subscribedZone;
};

class CameraReceiver : public engine::Component {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);
  virtual void OnCameraReceiveHandler(const fundamentals::DataManager::Value& value);

  void Serialize(engine::Archive& archive) override;

  std::string _key;
  engine::Ref<engine::ui::Canvas> _canvas;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task<void> SubscribeWhenReady(engine::CancellationToken token);
  fundamentals::DataManager::Handler Handler();

  std::optional<engine::CancellationTokenSource> _cancellationSource;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  bool _isConstructed = false;
  bool _subscribed = false;
};

}  // namespace units
