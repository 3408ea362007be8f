#pragma once

namespace gameplay {
void RegisterLevelsTypes();
}  // namespace gameplay
