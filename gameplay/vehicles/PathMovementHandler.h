#pragma once
// Drives its attributable along the road of its CinemachinePathAttribute.
//
// Promises:
// - The attributes are taken at creation. Enabled with a road, the moved transform is
//   put at the road's start; while enabled, every change of the destination distance
//   removes the DestinationReachedEffect.
// - Every frame, while active and with a road: the progress becomes travelled / length
//   (0 for a road of no length, clamped to 0..1). Short of the end and of the
//   destination, the travelled distance grows by speed x frame time (it is not
//   clamped, so it may pass the destination), the transform turns toward the road's
//   point at that distance and the movement strategy moves it there, unlimited (only a
//   TransformMovement goes the whole way in one call); "MovementSpeed" heads for 1.
//   Otherwise "MovementSpeed" heads for 0 and a DestinationReachedEffect is added
//   when there is none.
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/scene/Transform.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "gameplay/discovering/DiscoveringAttributes.h"
#include "gameplay/vehicles/VehicleAttributes.h"
#include "units/movement/IMovementBehaviour.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

class PathMovementHandler : public fundamentals::AttributeHandler {
 public:
  void Serialize(engine::Archive& archive) override;

  std::shared_ptr<units::IMovementBehaviour> _movementBehaviour;
  engine::Ref<engine::Transform> _transform;
  engine::Ref<engine::Animator> _animator;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void HandleDestinationChanged(float distance);

  std::shared_ptr<CinemachinePathAttribute> _pathAttribute;
  std::shared_ptr<TraveledDistanceAttribute> _traveledDistanceAttribute;
  std::shared_ptr<DestinationDistanceAttribute> _destinationDistanceAttribute;
  std::shared_ptr<ProgressAttribute> _progressAttribute;
  std::shared_ptr<units::MovementSpeedAttribute> _movementSpeedAttribute;
  std::shared_ptr<units::RotationSpeedAttribute> _rotationSpeedAttribute;
  std::shared_ptr<DestinationDistanceAttribute> _subscribed;
};

}  // namespace gameplay
