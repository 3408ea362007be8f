#pragma once

namespace presentation {
// Type names and injectors of the conditions and the conditional implementor.
void RegisterConditionsTypes();
}  // namespace presentation
