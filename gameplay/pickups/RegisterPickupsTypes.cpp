/*
 * Registers the pickup class under its own name, then its instantiate contracts, which are set up
 * for the same type.
 */
#include "gameplay/pickups/RegisterPickupsTypes.h"

#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "gameplay/RegisterClass.h"
#include "gameplay/pickups/CollectableItemContainer.h"

namespace gameplay {

void RegisterPickupsTypes() {
  Add<CollectableItemContainer>("CollectableItemContainer");
  fundamentals::RegisterInstantiateContracts<CollectableItemContainer>();
}

}  // namespace gameplay
