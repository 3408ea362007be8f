#include "gameplay/RegisterTypes.h"

#include "gameplay/pickups/RegisterPickupsTypes.h"
#include "units/RegisterTypes.h"

namespace gameplay {

void RegisterTypes() {
  units::RegisterTypes();
  RegisterPickupsTypes();
}

}  // namespace gameplay
