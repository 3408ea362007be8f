#pragma once

namespace gameplay {
void RegisterCustomizationsTypes();
}  // namespace gameplay
