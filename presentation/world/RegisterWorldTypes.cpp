/*
 * Hands the world-side components to Add: the construction site's requirement panel, the upgrade
 * views with their screen, and the behaviours that answer the player's stations and the next-level
 * area.
 */
#include "presentation/world/RegisterWorldTypes.h"

#include "presentation/RegisterClass.h"
#include "presentation/upgrades/PlayerUpgradesScreen.h"
#include "presentation/upgrades/UpgradeViews.h"
#include "presentation/world/DiscoverProviderView.h"
#include "presentation/world/NextLevelBehaviour.h"
#include "presentation/world/PlayerStationViews.h"

namespace presentation {

void RegisterWorldTypes() {
  // Each string repeats its class name by hand; the compiler does not tie the two together when
  // one is renamed.
  Add<DiscoverProviderView>("DiscoverProviderView");
  Add<UpgradeView>("UpgradeView");
  Add<MovementSpeedUpgradeView>("MovementSpeedUpgradeView");
  Add<CapacityUpgradeView>("CapacityUpgradeView");
  Add<BuildingSpeedUpgradeView>("BuildingSpeedUpgradeView");
  Add<PlayerUpgradesScreen>("PlayerUpgradesScreen");
  Add<ShowPlayerUpgradesBehaviour>("ShowPlayerUpgradesBehaviour");
  Add<ReceivedItemsVisualizer>("ReceivedItemsVisualizer");
  Add<NextLevelBehaviour>("NextLevelBehaviour");
}

}  // namespace presentation
