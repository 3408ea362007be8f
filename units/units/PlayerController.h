#pragma once
// Steers the player's unit from the stick, relative to the camera: every frame the
// destination point becomes the controller's position plus the stick direction
// turned into the camera's ground frame (up walks away from the camera) times the
// movement speed, and the speed multiplier the stick deflection (a deflection above
// 0.75 counts as full).
//
// The "Main Camera" and the "InputProvider" of the shared registry are read at
// Construct and kept; while either is missing (not published yet, or gone) the
// controller looks it up again each frame and skips steering for that frame.
// Construct publishes the unit under "PlayerAttributable" and "PlayerUnit".
#include <memory>

#include "engine/scene/Camera.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/services/DataManager.h"
#include "units/units/IInputProvider.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

namespace units {

class PlayerController : public UnitController {
 public:
  static constexpr const char* CameraId = "Main Camera";
  static constexpr const char* PlayerAttributableId = "PlayerAttributable";
  static constexpr const char* PlayerUnitId = "PlayerUnit";

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);

  // For controllers made in code; data files set it.
  void SetAttributable(engine::Ref<fundamentals::IAttributable> attributable) { _attributable = std::move(attributable); }
  engine::Camera* GetCamera() const { return _camera.Get(); }
  IInputProvider* GetInput() const { return _input.Get(); }

  // The ground direction that `stick` steers toward under `camera` (not normalised;
  // y is 0). Linear in the stick.
  static engine::Vector3 StickDirection(const engine::Transform& camera, engine::Vector2 stick);

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // Looks up whichever of the camera and the input is missing; true when both are there.
  bool FindSources();

  engine::Ref<fundamentals::IAttributable> _attributable;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<IInputProvider> _input;
  std::shared_ptr<DestinationPointAttribute> _destinationAttribute;
  std::shared_ptr<SpeedMultiplierAttribute> _speedMultiplierAttribute;
  std::shared_ptr<MovementSpeedAttribute> _movementSpeedAttribute;
  std::shared_ptr<RotationSpeedAttribute> _rotationSpeedAttribute;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
};

}  // namespace units
