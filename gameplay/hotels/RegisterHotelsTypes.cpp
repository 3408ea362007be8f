/*
 * Registers the hotel, its attributes and the floor handlers, each under a string equal to its
 * class name.
 */
#include "gameplay/hotels/RegisterHotelsTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/hotels/FloorHandlers.h"
#include "gameplay/hotels/FloorRewardHandler.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/hotels/HotelAttributes.h"

namespace gameplay {

// The attribute names here are stored type names, so changing a string would break the match with
// data that already holds it. HeldObjectAttribute has no entry because it is only a template base;
// its concrete classes FloorAttribute and HotelAttribute are added instead.
void RegisterHotelsTypes() {
  Add<Hotel>("Hotel");
  Add<AvailabilityAttribute>("AvailabilityAttribute");
  Add<ReservedEffectAttribute>("ReservedEffectAttribute");
  Add<OccupiedEffectAttribute>("OccupiedEffectAttribute");
  Add<CompletedEffectAttribute>("CompletedEffectAttribute");
  Add<FloorAttribute>("FloorAttribute");
  Add<HotelAttribute>("HotelAttribute");
  Add<QueueNumberAttribute>("QueueNumberAttribute");
  Add<EnterPointAttribute>("EnterPointAttribute");
  Add<ExitPointAttribute>("ExitPointAttribute");
  Add<RewardPointAttribute>("RewardPointAttribute");
  Add<FloorAvailabilityAttributeHandler>("FloorAvailabilityAttributeHandler");
  Add<FloorAttributeHandler>("FloorAttributeHandler");
  Add<FloorProgressHandler>("FloorProgressHandler");
  Add<OccupiedAttributeHandler>("OccupiedAttributeHandler");
  Add<CompletionEffectAttributeHandler>("CompletionEffectAttributeHandler");
  Add<FloorRewardHandler>("FloorRewardHandler");
}

}  // namespace gameplay
