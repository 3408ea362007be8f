#include "gameplay/RegisterTypes.h"

#include "units/RegisterTypes.h"

namespace gameplay {

void RegisterTypes() {
  units::RegisterTypes();
}

}  // namespace gameplay
