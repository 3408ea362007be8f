#pragma once
// The "Pointer" binding composite: one finger's (or the mouse's) press, position,
// delta and pressure read as one Pointer.
// - Contact: any control bound to `contact` pressed.
// - Position, Delta: the value of the bound control with the greatest length (the
//   mouse and finger 0 share one composite).
// - Pressure: the largest bound value, kept only when above 0.
// Its actuation is 1 while in contact, else 0.
#include <string>
#include <vector>

#include "engine/input/InputAction.h"
#include "units/input/Pointer.h"

namespace units {

class PointerComposite final : public engine::input::InputBindingCompositeOf<Pointer> {
 public:
  static constexpr const char* kName = "Pointer";

  std::vector<std::string> PartNames() const override { return {"contact", "position", "delta", "pressure"}; }
  Pointer ReadValue(const engine::input::CompositeContext& context) const override;
  float EvaluateMagnitude(const engine::input::CompositeContext& context) const override;

  // Registers it under "Pointer"; safe to call more than once.
  static void Register();
};

}  // namespace units
