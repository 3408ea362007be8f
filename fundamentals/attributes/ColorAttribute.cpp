/*
 * Holds a color that is replaced by merging from another color attribute, then notifies
 * subscribers.
 */
#include "fundamentals/attributes/ColorAttribute.h"

#include "engine/serialization/Archive.h"

namespace fundamentals {

void ColorAttribute::SetInstance(const IAttribute* other) {
  auto* source = dynamic_cast<const ColorAttribute*>(other);
  if (!source) return;
  const engine::Color& c = source->Value();
  const float dr = _value.r - c.r, dg = _value.g - c.g, db = _value.b - c.b, da = _value.a - c.a;
  // An ignored difference leaves the stored color as it was, so small steps in one direction add
  // up against it until the threshold is reached and the latest color is taken whole.
  if (dr * dr + dg * dg + db * db + da * da < engine::math::ApproxSqrEpsilon) return;
  _value = c;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

std::shared_ptr<IAttribute> ColorAttribute::CopyInstance() const {
  auto copy = std::make_shared<ColorAttribute>();
  copy->SetInstance(this);
  return copy;
}

void ColorAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

}  // namespace fundamentals
