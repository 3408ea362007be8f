#pragma once

namespace gameplay {
void RegisterHotelsTypes();
}  // namespace gameplay
