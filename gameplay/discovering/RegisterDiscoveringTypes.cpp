/*
 * Binds the discovering types, from the interface and the attributes to the controllers and
 * behaviours, to text names through one list of Add calls.
 */
#include "gameplay/discovering/RegisterDiscoveringTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/discovering/DiscoverBehaviours.h"
#include "gameplay/discovering/DiscoverableController.h"
#include "gameplay/discovering/DiscoverableGroup.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/discovering/DiscoverablesController.h"
#include "gameplay/discovering/DiscoveringAttributes.h"

namespace gameplay {

void RegisterDiscoveringTypes() {
  Add<IDiscoverable>("IDiscoverable");
  // The names of the two attributes are stored type names: when a class is renamed in the code,
  // its string here must stay the same, or data stored under the old name no longer finds its
  // type.
  Add<DiscoveredAttribute>("DiscoveredAttribute");
  Add<ProgressAttribute>("ProgressAttribute");
  Add<DiscoverableObject>("DiscoverableObject");
  Add<LandPlotDiscoverable>("LandPlotDiscoverable");
  Add<DiscoverablesController>("DiscoverablesController");
  Add<DiscoverableController>("DiscoverableController");
  Add<DiscoverableItemReceiver>("DiscoverableItemReceiver");
  Add<DiscoverAttributeHandler>("DiscoverAttributeHandler");
  Add<DiscoverBehaviour>("DiscoverBehaviour");
  Add<DiscoverObjectBehaviour>("DiscoverObjectBehaviour");
  Add<AppendRoofToFloorBehaviour>("AppendRoofToFloorBehaviour");
  Add<DiscoverableGroup>("DiscoverableGroup");
  Add<DiscoveringFloorZoneBehaviour>("DiscoveringFloorZoneBehaviour");
}

}  // namespace gameplay
