/*
 * Copies the marker by making a fresh one, as it adds no data.
 */
#include "gameplay/discovering/DiscoveringAttributes.h"

namespace gameplay {

std::shared_ptr<fundamentals::IAttribute> DiscoveredAttribute::CopyInstance() const {
  return std::make_shared<DiscoveredAttribute>();
}

}  // namespace gameplay
