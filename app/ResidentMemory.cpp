/*
 * Multiplies the second field of statm, a number of pages, by the page size in KiB: 500 pages of
 * 4096 bytes give 2000.
 */
#include "app/ResidentMemory.h"

#include <fstream>

#include <unistd.h>

namespace app {

std::optional<std::int64_t> ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return std::nullopt;
  long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return std::nullopt;
  return resident * (page / 1024);
}

}  // namespace app
