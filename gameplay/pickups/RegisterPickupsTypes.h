#pragma once

namespace gameplay {
// The pickup and its contracts.
void RegisterPickupsTypes();
}  // namespace gameplay
