#pragma once
// The resident memory of this process, from /proc/self/statm; nothing where that
// cannot be read.
#include <cstdint>
#include <optional>

namespace app {

std::optional<std::int64_t> ResidentKiB();

}  // namespace app
