/*
 * Hands the view components to Add, each under a string equal to its class name, and then
 * registers instantiate contracts for three of the item views.
 */
#include "presentation/views/RegisterViewsTypes.h"

#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "presentation/RegisterClass.h"
#include "presentation/views/ItemViews.h"
#include "presentation/views/LevelViews.h"

namespace presentation {

void RegisterViewsTypes() {
  Add<ItemParameterView>("ItemParameterView");
  Add<PriceView>("PriceView");
  Add<ReceivedItemView>("ReceivedItemView");
  Add<SimpleItemView>("SimpleItemView");
  Add<WorldCanvasRotation>("WorldCanvasRotation");
  Add<OccupieFloorTimeView>("OccupieFloorTimeView");
  Add<LevelProgressView>("LevelProgressView");
  fundamentals::RegisterInstantiateContracts<ItemParameterView>();
  fundamentals::RegisterInstantiateContracts<PriceView>();
  // ReceivedItemsVisualizer asks for its pop-ups through an instantiate contract of this view
  // type.
  fundamentals::RegisterInstantiateContracts<ReceivedItemView>();
}

}  // namespace presentation
