/*
 * Registers the customization buttons, the screen and the behaviour through Add, each under a
 * string equal to its class name, so renaming a class does not change its string.
 */
#include "presentation/customizations/RegisterCustomizationsTypes.h"

#include "presentation/RegisterClass.h"
#include "presentation/customizations/CustomizationObjectBehaviour.h"
#include "presentation/customizations/CustomizationScreen.h"

namespace presentation {

void RegisterCustomizationsTypes() {
  Add<CustomizationButton>("CustomizationButton");
  Add<FloorCustomizationButton>("FloorCustomizationButton");
  Add<CustomizationScreen>("CustomizationScreen");
  Add<CustomizationObjectBehaviour>("CustomizationObjectBehaviour");
}

}  // namespace presentation
