#pragma once
// The attributes that command and describe a moving unit.
#include <memory>

#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/attributes/IAttribute.h"
#include "fundamentals/attributes/Vector3Attribute.h"

namespace units {

// Where the unit is to move (world space), under the variables tag. Its copy is a
// plain Vector3Attribute.
class DestinationPointAttribute : public fundamentals::Vector3Attribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(DestinationPointAttribute)

 public:
  using Vector3Attribute::Vector3Attribute;
};

// The share of the movement speed to use, 0 to 1, under the variables tag.
class SpeedMultiplierAttribute : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(SpeedMultiplierAttribute)

 public:
  using FloatAttribute::FloatAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Units per second (for the construction elevator: seconds for the whole shaft),
// under the characteristics tag.
class MovementSpeedAttribute : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(MovementSpeedAttribute)

 public:
  using FloatAttribute::FloatAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// The turning rate factor, under the characteristics tag. It keeps the float
// attribute's equality and copy, so it equals any float attribute.
class RotationSpeedAttribute : public fundamentals::FloatAttribute {
 public:
  using FloatAttribute::FloatAttribute;
};

// The building speed factor, under the characteristics tag. Its copy is a plain
// FloatAttribute.
class BuildingSpeedMultiplier : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(BuildingSpeedMultiplier)

 public:
  using FloatAttribute::FloatAttribute;
};

// Markers under the effects tag: their presence is the information.
class MarkerAttribute : public fundamentals::IAttribute {
 public:
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
};

// Present while the unit is dead.
class DeathAttribute : public MarkerAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(DeathAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Present while the unit (or the elevator cabin) moves.
class MovingEffectAttribute : public MarkerAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(MovingEffectAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Present while a navigating unit stands at its destination.
class DestinationReachedEffect : public MarkerAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(DestinationReachedEffect)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

}  // namespace units
