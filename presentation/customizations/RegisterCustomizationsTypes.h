#pragma once

namespace presentation {
// Registers the customization screen, its buttons and the customization behaviour.
void RegisterCustomizationsTypes();
}  // namespace presentation
