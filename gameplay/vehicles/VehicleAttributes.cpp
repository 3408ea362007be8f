/*
 * Implements the value handling and copying of the attributes that describe a vehicle's road,
 * distances, spawn points and visitors. Changes go through SetValue or UpdateValue, and
 * CopyInstance creates a separate object from the current value.
 */
#include "gameplay/vehicles/VehicleAttributes.h"

#include "engine/serialization/Archive.h"

namespace gameplay {

// Compares the splines by identity, so setting the same one again raises nothing. The value is
// stored before either event, so listeners to both read the new road.
void CinemachinePathAttribute::SetValue(const engine::Ref<engine::SplinePath>& value) {
  if (value.Get() == _value.Get()) return;
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

// A null or an attribute of another type fails the cast and leaves the value as it was.
void CinemachinePathAttribute::SetInstance(const fundamentals::IAttribute* other) {
  if (auto* source = dynamic_cast<const CinemachinePathAttribute*>(other)) SetValue(source->_value);
}

// The copy refers to the same spline but starts without this attribute's subscribers.
std::shared_ptr<fundamentals::IAttribute> CinemachinePathAttribute::CopyInstance() const {
  return std::make_shared<CinemachinePathAttribute>(_value);
}

void CinemachinePathAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

// Carries the current distance over and passes zero for the two other constructor arguments.
std::shared_ptr<fundamentals::IAttribute> TraveledDistanceAttribute::CopyInstance() const {
  return std::make_shared<TraveledDistanceAttribute>(_value, 0.0f, 0.0f);
}

std::shared_ptr<fundamentals::IAttribute> DestinationDistanceAttribute::CopyInstance() const {
  return std::make_shared<DestinationDistanceAttribute>(_value, 0.0f, 0.0f);
}

// The copy refers to the same transform; the point itself is not duplicated.
std::shared_ptr<fundamentals::IAttribute> SpawnPointAttribute::CopyInstance() const {
  return std::make_shared<SpawnPointAttribute>(_value);
}

// Takes the other's contract through UpdateValue and ignores attributes of a different type.
void VisitorContractAttribute::SetInstance(const fundamentals::IAttribute* other) {
  if (auto* source = dynamic_cast<const VisitorContractAttribute*>(other)) UpdateValue(source->Contract());
}

std::shared_ptr<fundamentals::IAttribute> VisitorContractAttribute::CopyInstance() const {
  return std::make_shared<VisitorContractAttribute>(_contract);
}

// There is no value to carry over, as the presence of this attribute is what matters.
std::shared_ptr<fundamentals::IAttribute> DrivingEffectAttribute::CopyInstance() const {
  return std::make_shared<DrivingEffectAttribute>();
}

}  // namespace gameplay
