#pragma once
// One report of one finger (or the mouse), as the "Pointer" composite reads it.
#include <optional>

#include "engine/core/Math.h"

namespace units {

struct Pointer {
  bool Contact = false;
  engine::Vector2 Position{0.0f};  // screen pixels
  engine::Vector2 Delta{0.0f};     // screen pixels since the previous report
  std::optional<float> Pressure;   // only when above 0

  bool operator==(const Pointer&) const = default;
};

}  // namespace units
