#pragma once

namespace frame {
// Registers the save store's serializable and injectable classes. Safe to call twice.
void RegisterSavesTypes();
}  // namespace frame
