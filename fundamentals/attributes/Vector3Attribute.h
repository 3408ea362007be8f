/*
 * An attribute that holds a vector and can be replaced or added to by another of its kind.
 */
#pragma once
#include "engine/core/Math.h"
#include "fundamentals/attributes/IAttribute.h"

namespace fundamentals {

class Vector3Attribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(Vector3Attribute)

 public:
  Vector3Attribute() = default;
  // Fills the field directly, so construction raises no event.
  explicit Vector3Attribute(const engine::Vector3& value) : _value(value) {}

  engine::Event<const engine::Vector3&> OnValueChanged;

  const engine::Vector3& Value() const { return _value; }
  // No change test: always stores and notifies OnChanged then OnValueChanged.
  virtual void SetValue(const engine::Vector3& value);

  // Replaces the value, where UpdateInstance adds to it. Both go through the virtual SetValue, so
  // an override of that sees both.
  void SetInstance(const IAttribute* other) override;
  // Adds per component.
  void UpdateInstance(const IAttribute* other) override;
  std::shared_ptr<IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  engine::Vector3 _value{0.0f};
};

}  // namespace fundamentals
