#pragma once
// The attributes of hotels, floors and visitors. Each equals any other of its own
// class. The class names are stored type names: keep them as they are.
#include <climits>
#include <memory>

#include "engine/core/Event.h"
#include "fundamentals/attributes/BoolAttribute.h"
#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

class DiscoverableObject;
class Hotel;

// Under VariablesTag of a floor: free for a new visitor. A copy has the default value.
class AvailabilityAttribute : public fundamentals::BoolAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(AvailabilityAttribute)

 public:
  using BoolAttribute::BoolAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Under EffectsTag of a floor: a visitor holds it.
class ReservedEffectAttribute : public units::MarkerAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ReservedEffectAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Under EffectsTag of a floor: a visitor rests in it; the value is the stay in seconds.
// A copy has the default value.
class OccupiedEffectAttribute : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(OccupiedEffectAttribute)

 public:
  using FloatAttribute::FloatAttribute;
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// Under EffectsTag of a visitor (the stay is over) or an elevator (it is done).
class CompletedEffectAttribute : public units::MarkerAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(CompletedEffectAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// One object held by a visitor. SetValue with the object held does nothing, otherwise
// stores it and raises OnChanged, then OnValueChanged. Setting or merging from another
// attribute does nothing; a copy holds nothing.
template <class Self, class T>
class HeldObjectAttribute : public fundamentals::IAttribute {
 public:
  engine::Event<const engine::Ref<T>&> OnValueChanged;

  const engine::Ref<T>& Value() const { return _value; }
  void SetValue(const engine::Ref<T>& value) {
    if (value.Get() == _value.Get()) return;
    _value = value;
    OnChanged.Raise(*this);
    OnValueChanged.Raise(_value);
  }

  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override { return std::make_shared<Self>(); }

 protected:
  engine::Ref<T> _value;
};

// Under VariablesTag of a visitor: its assigned floor.
class FloorAttribute : public HeldObjectAttribute<FloorAttribute, DiscoverableObject> {
  FUNDAMENTALS_EQUAL_BY_CLASS(FloorAttribute)
};

// Under VariablesTag of a visitor: its hotel.
class HotelAttribute : public HeldObjectAttribute<HotelAttribute, Hotel> {
  FUNDAMENTALS_EQUAL_BY_CLASS(HotelAttribute)
};

// Under VariablesTag of a visitor: its 1-based place in the queue, 0 when not queued.
// Made with the bounds 0 and INT_MAX, so that it holds any place.
class QueueNumberAttribute : public fundamentals::IntAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(QueueNumberAttribute)

 public:
  QueueNumberAttribute() : IntAttribute(0, 0, INT_MAX) {}
};

// Under PointsTag of a hotel: the entrance (its forward points into the hotel).
class EnterPointAttribute : public fundamentals::TransformAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(EnterPointAttribute)

 public:
  using TransformAttribute::TransformAttribute;
};

// Under PointsTag of a hotel: where a resting visitor walks to.
class ExitPointAttribute : public fundamentals::TransformAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ExitPointAttribute)

 public:
  using TransformAttribute::TransformAttribute;
};

// Under PointsTag of a hotel: where payment pickups land.
class RewardPointAttribute : public fundamentals::TransformAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(RewardPointAttribute)

 public:
  using TransformAttribute::TransformAttribute;
};

}  // namespace gameplay
