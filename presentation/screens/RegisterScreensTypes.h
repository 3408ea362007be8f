#pragma once

namespace presentation {
// Type names, injectors, contracts and inspector methods of the screen framework.
void RegisterScreensTypes();
}  // namespace presentation
