/*
 * Keeps stacks of items by id and moves amounts in and out in two steps: a request reserves stock
 * or room, and a later completion does the move. Each amount change made here goes through Take or
 * one of the two AddItem overloads, which alter the stack, save through the inventory manager and
 * then raise the event, in that order. Reservations live only in the two request dictionaries,
 * which the stock and room checks read, so a pending request narrows what later callers are
 * granted. The Construct methods supply the managers, and for a scene container also handle its
 * registration.
 */
#include "economy/containers/ItemsContainers.h"

#include <cstdint>
#include <limits>

#include "economy/containers/ContainerAttributes.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/items/ItemData.h"
#include "economy/items/ItemsManager.h"
#include "engine/core/Random.h"
#include "frame/saves/NoSaveAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"

namespace economy {

using fundamentals::StaticsTag;

std::string IdOf(fundamentals::IAttributable& attributable) {
  auto id = attributable.GetAttribute<StaticsTag, fundamentals::IdAttribute>();
  return id ? id->Value() : std::string();
}

// Restrictions need the resolver before they can be asked. Those on the container at this moment
// get it; one added later is not injected by this class.
template <class Base>
void BasicItemsContainer<Base>::ConstructBase(std::shared_ptr<InventoryManager> inventoryManager,
                                              std::shared_ptr<ItemsManager> itemsManager,
                                              engine::di::IObjectResolver& resolver) {
  _inventoryManager = std::move(inventoryManager);
  _itemsManager = std::move(itemsManager);
  fundamentals::IAttributable& self = *this;
  for (const auto& restriction : self.GetAttributes<StaticsTag, ItemContainerRestrictionAttribute>())
    resolver.Inject(static_cast<engine::Trackable&>(*restriction));
}

template <class Base>
void BasicItemsContainer<Base>::Initialize(ItemsDictionaryPtr items) {
  // A null argument becomes a fresh dictionary, so _items is never null and the other methods
  // dereference it unchecked.
  _items = items ? std::move(items) : std::make_shared<ItemsDictionary>();
  // The old reservations were made against the old stacks, so they go with them; no cancel event
  // is raised.
  _providingRequests = RequestsDictionary();
  _receivingRequests = RequestsDictionary();
}

template <class Base>
fundamentals::IData* BasicItemsContainer<Base>::DefinitionOf(const std::string& id, bool onlyItemData) {
  if (!_itemsManager) return nullptr;
  fundamentals::IData* data = _itemsManager->GetItemData(id).Get();
  // The cast of a null pointer is null as well, so a missing definition and one of another data
  // type end the same way. AddItem asks with true for the stacks it stores, CompleteProviding with
  // false for the one it hands out.
  if (onlyItemData && !dynamic_cast<ItemData*>(data)) return nullptr;
  return data;
}

template <class Base>
void BasicItemsContainer<Base>::Save() {
  fundamentals::IAttributable& self = *this;
  if (self.ContainAttribute<StaticsTag, frame::NoSaveAttribute>()) return;
  if (_inventoryManager) _inventoryManager->SaveItemContainerData(*this);
}

template <class Base>
bool BasicItemsContainer<Base>::HasRoomFor(const std::string& id, int amount) {
  // Summed in 64 bits, since the sum itself may pass the int maximum of 2147483647. With
  // 2147483600 in stock and 40 pending, adding 7 just fits and adding 8 is refused.
  std::int64_t total = static_cast<std::int64_t>(GetItemAmount(id)) + amount;
  for (const auto& [requestId, request] : _receivingRequests)
    if (request.Id() == id) total += request.Amount();
  return total <= std::numeric_limits<int>::max();
}

template <class Base>
void BasicItemsContainer<Base>::AddItem(const std::string& id, int amount, bool ignoreRestrictions) {
  if (amount < 0) return;
  // CheckReceivingPossibility begins with HasRoomFor, so both branches test the range and the flag
  // skips the restriction attributes alone.
  if (ignoreRestrictions ? !HasRoomFor(id, amount) : !CheckReceivingPossibility(id, amount)) return;
  const std::string key = id;  // `id` may live in something the handlers change
  int added = amount;
  if (ItemPtr stack = GetItem(key))
    added = stack->ChangeAmount(amount);
  else
    (*_items)[key] = std::make_shared<Item>(DefinitionOf(key, true), amount);
  Save();
  _onItemAdded.Raise(key, added);
}

// No room check is made: on the way from CompleteReceiving the room was reserved with the request.
// Without a stack of this id the container shares the given object with the caller, so a later
// change to it shows on both sides; when merging, the given stack keeps its own amount.
template <class Base>
int BasicItemsContainer<Base>::AddItem(const ItemPtr& item) {
  if (!item) return 0;
  const std::string id = item->ItemId();
  int added = item->Amount();
  if (ItemPtr stack = GetItem(id))
    added = stack->ChangeAmount(added);
  else
    (*_items)[id] = item;
  Save();
  _onItemAdded.Raise(id, added);
  return added;
}

template <class Base>
int BasicItemsContainer<Base>::Take(const std::string& id, int amount) {
  // The sign is tested first because ContainsItem accepts a negative amount, and ChangeAmount
  // would then add. Passing ContainsItem also guarantees that the stack below exists.
  if (amount < 0 || !ContainsItem(id, amount)) return -1;
  const std::string key = id;
  // ChangeAmount takes and returns a signed change: removing 3 passes -3, and the returned -3 is
  // turned back into 3.
  const int removed = -GetItem(key)->ChangeAmount(-amount);
  Save();
  _onItemRemoved.Raise(key, removed);
  return removed;
}

template <class Base>
void BasicItemsContainer<Base>::RemoveItem(const std::string& id, int amount) {
  Take(id, amount);
}

template <class Base>
int BasicItemsContainer<Base>::GetItemAmount(const std::string& id) {
  ItemPtr stack = GetItem(id);
  return stack ? stack->Amount() : 0;
}

template <class Base>
bool BasicItemsContainer<Base>::ContainsItem(const std::string& id, int amount) {
  ItemPtr stack = GetItem(id);
  if (!stack) return false;
  // With 10 in stock and requests for 4 and 3 pending, 3 is unreserved: asking for 3 succeeds, for
  // 4 fails. The value goes below zero when the stock was lowered outside the protocol, and then
  // even 0 is refused.
  std::int64_t unreserved = stack->Amount();
  for (const auto& [requestId, request] : _providingRequests)
    if (request.Id() == id) unreserved -= request.Amount();
  return unreserved >= amount;
}

// True for an emptied stack too; it tells whether the id has a stack, not whether anything is left
// in it.
template <class Base>
bool BasicItemsContainer<Base>::ContainsItem(const std::string& id) {
  return _items->contains(id);
}

template <class Base>
ItemPtr BasicItemsContainer<Base>::GetItem(const std::string& id) {
  auto found = _items->find(id);
  return found == _items->end() ? nullptr : found->second;
}

template <class Base>
std::vector<ItemPtr> BasicItemsContainer<Base>::GetItems() {
  std::vector<ItemPtr> out;
  for (const auto& [id, stack] : *_items) out.push_back(stack);
  return out;
}

template <class Base>
std::string BasicItemsContainer<Base>::RequestProviding(const std::string& id, int amount) {
  if (amount < 0 || !ContainsItem(id, amount)) return {};
  std::string requestId = engine::Random::NewGuid();
  const std::string key = id;
  // The entry itself is the reservation; the stack is left alone. It is recorded before the event,
  // so a handler that checks the stock already sees it reduced.
  _providingRequests.emplace(requestId, ItemParameters(key, amount));
  _onProvidingRequested.Raise(key, amount);
  return requestId;
}

template <class Base>
ItemPtr BasicItemsContainer<Base>::CompleteProviding(const std::string& requestId) {
  auto found = _providingRequests.find(requestId);
  if (found == _providingRequests.end()) return nullptr;
  // Copied because erasing destroys the entry, while id below refers into this copy and is used to
  // the end. If this request had reserved all 5 of 5 items, the erase brings the unreserved amount
  // from 0 back to 5 and the check passes.
  const ItemParameters request = found->second;
  // Dropped first, so that its own reservation no longer counts.
  _providingRequests.erase(found);
  const std::string& id = request.Id();
  const int amount = request.Amount();
  // The stock was changed outside the protocol: handing out a stack would create items.
  if (!ContainsItem(id, amount)) return nullptr;
  fundamentals::IData* definition = DefinitionOf(id, false);
  const int removed = Take(id, amount);
  _onItemProvided.Raise(id, removed);
  // The receiver gets a new Item with the removed amount; the stored stack stays here with the
  // rest.
  return std::make_shared<Item>(definition, removed);
}

template <class Base>
void BasicItemsContainer<Base>::CancelProviding(const std::string& requestId) {
  auto found = _providingRequests.find(requestId);
  if (found == _providingRequests.end()) return;
  const ItemParameters request = found->second;
  // Erased before the event, so handlers find the stock free again.
  _providingRequests.erase(found);
  _onProvidingCanceled.Raise(request.Id(), request.Amount());
}

template <class Base>
bool BasicItemsContainer<Base>::CheckProvidingPossibility(const std::string& id, int amount) {
  return ContainsItem(id, amount);
}

template <class Base>
std::string BasicItemsContainer<Base>::RequestReceiving(const std::string& id, int amount) {
  if (amount < 0) return {};
  const std::string key = id;
  if (!CheckReceivingPossibility(key, amount)) {
    // Reached for a range refusal as well as a restriction's; a negative amount has already
    // returned without this hook.
    OnReceivingRefused(key, amount);
    return {};
  }
  std::string requestId = engine::Random::NewGuid();
  _receivingRequests.emplace(requestId, ItemParameters(key, amount));
  _onReceivingRequested.Raise(key, amount);
  return requestId;
}

template <class Base>
void BasicItemsContainer<Base>::CompleteReceiving(const std::string& requestId, ItemPtr item) {
  if (!_receivingRequests.contains(requestId)) return;
  // The handlers run below may change the dictionary, so the key is copied and the entry erased by
  // key rather than through an iterator. While they run, the new stock and the reservation both
  // count: after receiving 3 for a request of 3 into an empty stack, HasRoomFor starts from 6.
  const std::string request = requestId;
  if (!item || !item->HasItemId()) {
    // Nothing arrived: free the reserved room rather than keep it taken for good.
    _receivingRequests.erase(request);
    return;
  }
  const std::string id = item->ItemId();
  const int added = AddItem(item);
  _onItemReceived.Raise(id, added);
  _receivingRequests.erase(request);
}

template <class Base>
void BasicItemsContainer<Base>::CancelReceiving(const std::string& requestId) {
  auto found = _receivingRequests.find(requestId);
  if (found == _receivingRequests.end()) return;
  const ItemParameters request = found->second;
  _receivingRequests.erase(found);
  _onReceivingCanceled.Raise(request.Id(), request.Amount());
}

// The range is tested first, then the restrictions in turn until one refuses; an empty id skips
// them. The sign is not tested here: AddItem and RequestReceiving turn negative amounts away
// before calling.
template <class Base>
bool BasicItemsContainer<Base>::CheckReceivingPossibility(const std::string& id, int amount) {
  if (!HasRoomFor(id, amount)) return false;
  if (id.empty()) return true;
  fundamentals::IAttributable& self = *this;
  for (const auto& restriction : self.GetAttributes<StaticsTag, ItemContainerRestrictionAttribute>())
    if (!restriction->CheckRestrictionPassing(id, amount)) return false;
  return true;
}

// The member templates are defined in this source file, so each base needs its instantiation here,
// matched by an extern declaration in the header. Without it, using a container on another base
// fails to link.
template class BasicItemsContainer<fundamentals::AttributableMonoBehaviour>;
template class BasicItemsContainer<fundamentals::AttributableScriptableData>;
template class BasicItemsContainer<fundamentals::Attributable>;

void MonoItemsContainer::Construct(std::shared_ptr<InventoryManager> inventoryManager,
                                   std::shared_ptr<ItemsManager> itemsManager,
                                   std::shared_ptr<fundamentals::EventsManager> eventsManager,
                                   engine::di::IObjectResolver& resolver) {
  ConstructBase(std::move(inventoryManager), std::move(itemsManager), resolver);
  _eventsManager = std::move(eventsManager);
  // The parameters were moved from by ConstructBase, hence the member. A true _registered implies
  // a non-null manager, which HandleLevelUnloading relies on.
  _registered = _inventoryManager && _inventoryManager->RegisterItemContainer(*this);
  if (_registered && _eventsManager)
    _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &MonoItemsContainer::HandleLevelUnloading>(this);
}

void MonoItemsContainer::HandleLevelUnloading(const fundamentals::LevelUnloadingEvent&) {
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &MonoItemsContainer::HandleLevelUnloading>(this);
  if (!_registered) return;
  // Cleared before unregistering, so a repeated call stops at the test above.
  _registered = false;
  _inventoryManager->UnregisterItemContainer(ContainerId());
}

void ScriptableItemsContainer::Construct(std::shared_ptr<InventoryManager> inventoryManager,
                                         std::shared_ptr<ItemsManager> itemsManager,
                                         engine::di::IObjectResolver& resolver) {
  ConstructBase(std::move(inventoryManager), std::move(itemsManager), resolver);
}

// No request was ever pending here, so listeners get this event both for a cancelled request and
// for one that was never granted.
void ScriptableItemsContainer::OnReceivingRefused(const std::string& id, int amount) {
  OnReceivingCanceled().Raise(id, amount);
}

void SerializedItemContainer::Construct(std::shared_ptr<InventoryManager> inventoryManager,
                                        std::shared_ptr<ItemsManager> itemsManager,
                                        engine::di::IObjectResolver& resolver) {
  ConstructBase(std::move(inventoryManager), std::move(itemsManager), resolver);
}

}  // namespace economy
