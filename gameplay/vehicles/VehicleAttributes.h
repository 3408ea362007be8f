#pragma once
// The attributes of the road and of the vehicles that follow it, and the riding
// marker. Each equals any other of its own class (except the contract attribute, which
// equals only itself). The class names are stored type names: keep them as they are.
#include <memory>

#include "engine/core/Event.h"
#include "engine/tween/SplinePath.h"
#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/contracts/InstantiateContractAttribute.h"
#include "gameplay/visitors/VisitorUnit.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {


// Under ParametersTag: the road the holder follows. SetValue with the road held does
// nothing, otherwise stores it and raises OnChanged, then OnValueChanged. Setting from
// another one takes its road; merging does nothing; a copy holds the same road.
class CinemachinePathAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(CinemachinePathAttribute)

 public:
  CinemachinePathAttribute() = default;
  explicit CinemachinePathAttribute(engine::Ref<engine::SplinePath> value) : _value(std::move(value)) {}

  engine::Event<const engine::Ref<engine::SplinePath>&> OnValueChanged;

  const engine::Ref<engine::SplinePath>& Value() const { return _value; }
  void SetValue(const engine::Ref<engine::SplinePath>& value);

  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

 protected:
  engine::Ref<engine::SplinePath> _value;
};

// Under VariablesTag: the distance travelled along the road.
class TraveledDistanceAttribute : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(TraveledDistanceAttribute)

 public:
  using FloatAttribute::FloatAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// The distance along the road to drive to: on a hotel (ParametersTag) its stop, on a
// vehicle (VariablesTag) its current target.
class DestinationDistanceAttribute : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(DestinationDistanceAttribute)

 public:
  using FloatAttribute::FloatAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Under PointsTag: on a vehicle a seat (several, in order); on a visitor the point it
// walks to when it leaves.
class SpawnPointAttribute : public fundamentals::TransformAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(SpawnPointAttribute)

 public:
  using TransformAttribute::TransformAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// A visitor template; copying and setting take the other attribute's contract.
class VisitorContractAttribute : public fundamentals::InstantiateContractAttribute<VisitorUnit> {
 public:
  using InstantiateContractAttribute::InstantiateContractAttribute;

  void SetInstance(const fundamentals::IAttribute* other) override;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Under EffectsTag of a unit, while it rides a machine or a vehicle.
class DrivingEffectAttribute : public units::MarkerAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(DrivingEffectAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

}  // namespace gameplay
