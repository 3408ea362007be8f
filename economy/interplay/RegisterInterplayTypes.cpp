/*
 * Adds the interplay behaviours and providers, the item flight types and the interaction zones to
 * the type registration, each under a text name. The name is passed separately from the class, so
 * renaming a class leaves its registered name as it was until the string is edited too.
 */
#include "economy/interplay/RegisterInterplayTypes.h"

#include <string>

#include "economy/flight/ItemInstance.h"
#include "economy/flight/TradeItemContainer.h"
#include "economy/interplay/InterplayBehaviour.h"
#include "economy/interplay/InterplayController.h"
#include "economy/interplay/InterplayProviders.h"
#include "economy/interplay/ItemsTransferBehaviours.h"
#include "economy/zones/InteractionZone.h"
#include "economy/RegisterClass.h"
#include "engine/di/RegisterClass.h"
#include "fundamentals/contracts/RegisterContractsTypes.h"

namespace economy {
void RegisterInterplayTypes() {
  Add<IInterplayBehaviour>("IInterplayBehaviour");
  Add<InterplayBehaviour>("InterplayBehaviour");
  Add<LogBehaviour>("LogBehaviour");
  Add<GameObjectSpace>("GameObjectSpace");
  Add<InterplayController>("InterplayController");
  Add<InterplayContinuousProvider>("InterplayContinuousProvider");
  Add<InterplayTriggerProvider>("InterplayTriggerProvider");
  Add<ItemsTransferBehaviour>("ItemsTransferBehaviour");
  Add<ItemsProvidingBehaviour>("ItemsProvidingBehaviour");
  Add<ItemsReceivingBehaviour>("ItemsReceivingBehaviour");

  Add<ItemInstance>("ItemInstance");
  Add<ItemInstanceContractAttribute>("ItemInstanceContractAttribute");
  Add<TradeItemContainer>("TradeItemContainer");
  // RegisterInstantiateContracts is a template on the item type, so the call for ItemInstance
  // covers nothing of TradeItemContainer; each of the two needs its own.
  fundamentals::RegisterInstantiateContracts<ItemInstance>();
  fundamentals::RegisterInstantiateContracts<TradeItemContainer>();

  Add<InteractionZone>("InteractionZone");
  Add<InteractionHandler>("InteractionHandler");
}

}  // namespace economy
