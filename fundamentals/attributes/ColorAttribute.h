#pragma once
#include "engine/core/Math.h"
#include "fundamentals/attributes/IAttribute.h"

namespace fundamentals {

// A color changed only through SetInstance, which ignores differences whose squared
// sum over the four channels is below engine::math::ApproxSqrEpsilon.
class ColorAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ColorAttribute)

 public:
  ColorAttribute() = default;
  explicit ColorAttribute(const engine::Color& value) : _value(value) {}

  engine::Event<const engine::Color&> OnValueChanged;

  const engine::Color& Value() const { return _value; }

  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  engine::Color _value{0, 0, 0, 0};
};

}  // namespace fundamentals
