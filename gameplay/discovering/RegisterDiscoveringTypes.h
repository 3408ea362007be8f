#pragma once

namespace gameplay {
void RegisterDiscoveringTypes();
}  // namespace gameplay
