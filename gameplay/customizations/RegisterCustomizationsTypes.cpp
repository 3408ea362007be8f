/*
 * Passes six customization classes to Add, each with a string that repeats its C++ class name; the
 * compiler does not tie the two, so renaming a class leaves its string unchanged.
 */
#include "gameplay/customizations/RegisterCustomizationsTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/customizations/CustomizationObjects.h"
#include "gameplay/customizations/Customizations.h"

namespace gameplay {

void RegisterCustomizationsTypes() {
  Add<CustomizationData>("CustomizationData");
  Add<CustomizationOptionData>("CustomizationOptionData");
  Add<CustomizationsConfig>("CustomizationsConfig");
  Add<CustomizationsManagerInstaller>("CustomizationsManagerInstaller");
  Add<CustomizationObject>("CustomizationObject");
  Add<CustomizationSpace>("CustomizationSpace");
}

}  // namespace gameplay
