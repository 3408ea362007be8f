/*
 * Gathers the bound parts into a fresh Pointer at each read and keeps nothing between reads.
 */
#include "units/input/PointerComposite.h"

#include "engine/input/InputSystem.h"

namespace units {

Pointer PointerComposite::ReadValue(const engine::input::CompositeContext& context) const {
  Pointer pointer;
  pointer.Contact = context.ReadValueAsButton("contact");
  pointer.Position = context.ReadVector2("position");
  pointer.Delta = context.ReadVector2("delta");
  float pressure = context.ReadMaxFloat("pressure");
  // At 0 the optional stays empty, so readers can tell a missing pressure from a measured one.
  if (pressure > 0) pointer.Pressure = pressure;
  return pointer;
}

float PointerComposite::EvaluateMagnitude(const engine::input::CompositeContext& context) const {
  return context.ReadValueAsButton("contact") ? 1.0f : 0.0f;
}

void PointerComposite::Register() { engine::input::InputSystem::RegisterBindingComposite<PointerComposite>(kName); }

}  // namespace units
