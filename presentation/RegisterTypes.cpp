#include "presentation/RegisterTypes.h"

#include "units/RegisterTypes.h"
#include "presentation/screens/RegisterScreensTypes.h"

namespace presentation {

void RegisterTypes() {
  units::RegisterTypes();
  RegisterScreensTypes();
}

}  // namespace presentation
