#pragma once
// A count that grows whenever any object changes parent or sibling place, or leaves its
// parent (kept by Transform), for caches of what depends on hierarchy order.
#include <cstdint>

namespace engine {

std::uint64_t HierarchyVersion();

}  // namespace engine
