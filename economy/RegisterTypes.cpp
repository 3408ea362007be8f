/*
 * Registers the economy's classes by name, from items and containers to inventory, and pulls in
 * the groups that have their own functions. Control goes first to the game frame's registration,
 * then through the local Add calls, with the interplay types in the middle and the market types at
 * the end. No state is kept here; the effect lies in the engine's registration. A new serializable
 * economy class needs a line in one of these functions before data can refer to it by name.
 */
#include "economy/RegisterTypes.h"

#include <string>

#include "economy/RegisterMarketTypes.h"
#include "economy/containers/ContainerAttributes.h"
#include "economy/containers/IItemsContainer.h"
#include "economy/containers/ItemsContainers.h"
#include "economy/containers/SimpleItemProviders.h"
#include "economy/interplay/IInterplayObject.h"
#include "economy/interplay/RegisterInterplayTypes.h"
#include "economy/inventory/InventoryCheat.h"
#include "economy/inventory/InventoryConfig.h"
#include "economy/inventory/InventoryDatabaseConverter.h"
#include "economy/inventory/InventoryManagerInstaller.h"
#include "economy/items/Item.h"
#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemData.h"
#include "economy/items/ItemParameters.h"
#include "economy/items/ItemsManager.h"
#include "economy/RegisterClass.h"
#include "engine/di/RegisterClass.h"
#include "frame/RegisterTypes.h"

namespace economy {

void RegisterTypes() {
  frame::RegisterTypes();

  Add<ItemParameters>("ItemParameters");
  Add<Item>("Item");
  Add<ItemData>("ItemData");
  Add<ItemsConfig>("ItemsConfig");
  Add<AmountAttribute>("AmountAttribute");
  Add<UniqueIdAttribute>("UniqueIdAttribute");
  Add<ItemAttribute>("ItemAttribute");
  // Lists of ItemTypeClass are read by looking names up in TypeRegistry and making a sample
  // object, so a category class has to be registered before a container restriction that names it
  // is loaded.
  Add<ItemTypeAttribute>("ItemTypeAttribute");
  Add<CurrencyTypeAttribute>("CurrencyTypeAttribute");
  Add<ResourceTypeAttribute>("ResourceTypeAttribute");
  Add<RequiredItemAttribute>("RequiredItemAttribute");
  Add<NewItemAttribute>("NewItemAttribute");
  Add<ItemsManagerInstaller>("ItemsManagerInstaller");

  Add<IInterplayObject>("IInterplayObject");
  RegisterInterplayTypes();
  Add<IItemProvider>("IItemProvider");
  Add<IItemReceiver>("IItemReceiver");
  Add<IItemsContainer>("IItemsContainer");
  Add<MonoItemsContainer>("MonoItemsContainer");
  Add<ScriptableItemsContainer>("ScriptableItemsContainer");
  Add<SerializedItemContainer>("SerializedItemContainer");
  Add<SimpleItemProvider>("SimpleItemProvider");
  Add<SimpleItemReceiver>("SimpleItemReceiver");

  Add<IItemContainerRestriction>("IItemContainerRestriction");
  Add<ItemContainerRestrictionAttribute>("ItemContainerRestrictionAttribute");
  Add<CapacityRestrictionAttribute>("CapacityRestrictionAttribute");
  Add<CapacityRestrictionAltAttribute>("CapacityRestrictionAltAttribute");
  // The spelling of this literal and the next is part of the registered name. Changing a letter
  // would register a different name, and data written with the present one would no longer match
  // it.
  Add<IncomatibleItemsTypesRestriction>("IncomatibleItemsTypesRestriction");
  Add<RestricktedItemTypesRestriction>("RestricktedItemTypesRestriction");
  Add<StartItemsAttribute>("StartItemsAttribute");
  Add<TempStatusAttribute>("TempStatusAttribute");
  Add<ItemProviderTransformAttribute>("ItemProviderTransformAttribute");
  Add<ItemReceiverTransformAttribute>("ItemReceiverTransformAttribute");
  Add<ItemsContainerAttribute>("ItemsContainerAttribute");

  Add<InventoryConfig>("InventoryConfig");
  Add<InventoryDatabaseConverter>("InventoryDatabaseConverter");
  Add<InventoryCheat>("InventoryCheat");
  Add<InventoryManagerInstaller>("InventoryManagerInstaller");

  RegisterMarketTypes();
}

}  // namespace economy
