#pragma once
// What an Interactable is handed with every pointer call: the report, the finger's
// live slot and the object the call concerns. Like the system's other data records,
// every InputData equals every other (equality by type).
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Trackable.h"
#include "units/input/Pointer.h"
#include "units/input/Touch.h"

namespace units {

class Interactable;

struct InputData {
  units::Pointer Pointer;
  std::shared_ptr<units::Touch> Touch;
  engine::Ref<units::Interactable> Interactable;

  bool operator==(const InputData&) const { return true; }
  std::size_t GetHashCode() const { return std::hash<std::string_view>{}("InputData"); }
};

}  // namespace units
