#pragma once

namespace presentation {
void RegisterWorldTypes();
}  // namespace presentation
