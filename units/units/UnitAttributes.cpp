/*
 * Copies attributes as their own class. The speed attributes pass their state to the copy through
 * SetInstance, while the markers hold no value and need only a new object.
 */
#include "units/units/UnitAttributes.h"

namespace units {

// Without this override the copy would be a plain FloatAttribute, as it is for
// BuildingSpeedMultiplier.
std::shared_ptr<fundamentals::IAttribute> SpeedMultiplierAttribute::CopyInstance() const {
  auto copy = std::make_shared<SpeedMultiplierAttribute>();
  copy->SetInstance(this);
  return copy;
}

std::shared_ptr<fundamentals::IAttribute> MovementSpeedAttribute::CopyInstance() const {
  auto copy = std::make_shared<MovementSpeedAttribute>();
  copy->SetInstance(this);
  return copy;
}

std::shared_ptr<fundamentals::IAttribute> DeathAttribute::CopyInstance() const {
  return std::make_shared<DeathAttribute>();
}

std::shared_ptr<fundamentals::IAttribute> MovingEffectAttribute::CopyInstance() const {
  return std::make_shared<MovingEffectAttribute>();
}

std::shared_ptr<fundamentals::IAttribute> DestinationReachedEffect::CopyInstance() const {
  return std::make_shared<DestinationReachedEffect>();
}

}  // namespace units
