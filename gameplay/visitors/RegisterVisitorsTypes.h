#pragma once

namespace gameplay {
void RegisterVisitorsTypes();
}  // namespace gameplay
