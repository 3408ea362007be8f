/*
 * Gives four hotel attributes their copies: each CopyInstance default-constructs an object of its
 * own class, so the current value, such as a stay's seconds, and the subscribers remain with the
 * original.
 */
#include "gameplay/hotels/HotelAttributes.h"

namespace gameplay {

std::shared_ptr<fundamentals::IAttribute> AvailabilityAttribute::CopyInstance() const {
  return std::make_shared<AvailabilityAttribute>();
}

std::shared_ptr<fundamentals::IAttribute> ReservedEffectAttribute::CopyInstance() const {
  return std::make_shared<ReservedEffectAttribute>();
}

std::shared_ptr<fundamentals::IAttribute> OccupiedEffectAttribute::CopyInstance() const {
  return std::make_shared<OccupiedEffectAttribute>();
}

std::shared_ptr<fundamentals::IAttribute> CompletedEffectAttribute::CopyInstance() const {
  return std::make_shared<CompletedEffectAttribute>();
}

}  // namespace gameplay
