/*
 * Registers the station classes under literal names in a single call. The names are separate
 * strings, so renaming a C++ class does not change the name it is registered under.
 */
#include "gameplay/stations/RegisterStationsTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/stations/BricksHeap.h"
#include "gameplay/stations/CapacityReachingVisualizer.h"
#include "gameplay/stations/ItemReceiverAttribute.h"
#include "gameplay/stations/ItemsHeapContainer.h"
#include "gameplay/stations/PlayerItemProvidingBehaviour.h"

namespace gameplay {

void RegisterStationsTypes() {
  Add<BricksHeap>("BricksHeap");
  Add<ItemsHeapContainer>("ItemsHeapContainer");
  Add<PlayerItemProvidingBehaviour>("PlayerItemProvidingBehaviour");
  Add<CapacityReachingVisualizer>("CapacityReachingVisualizer");
  Add<ItemReceiverAttribute>("ItemReceiverAttribute");
}

}  // namespace gameplay
