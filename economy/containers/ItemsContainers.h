#pragma once
// The three item containers: one behaviour on three kinds of object.
//
// Promises (all three):
// - Stacks are never removed: an emptied stack stays with amount 0.
// - Reservations: ContainsItem, CheckProvidingPossibility and RequestProviding see the
//   stock minus every pending providing request of that item id; the capacity
//   restriction counts every stack and every pending receiving request.
// - Requests for negative amounts are refused, and AddItem and RemoveItem ignore them.
// - A stack never holds more than the int range: CheckReceivingPossibility, and so a
//   receiving request or AddItem, refuses an amount that would take the stack and the
//   pending receipts of its id past it (AddItem even when ignoring restrictions). Events
//   and completions carry what was really added or removed, never more.
//   A request for 0 items is an ordinary one: a providing request needs a stack of the
//   id (it may hold 0), a receiving one the restrictions' consent; completing it moves
//   nothing and raises the usual events with 0. Sums are taken wide, so nothing
//   overflows.
// - Every change is saved through the registry before its event is raised (unless the
//   container has a StaticsTag NoSaveAttribute); requests are never saved.
// - A completed transfer raises, on the provider, OnItemRemoved then OnItemProvided;
//   on the receiver OnItemAdded then OnItemReceived, while its request is still pending.
// - CompleteProviding whose stock is no longer there hands out nothing and raises
//   nothing (the request is dropped). CompleteReceiving with no stack or a stack
//   without an item id adds nothing and raises nothing; the request is dropped so its
//   room is free again.
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/items/ItemsManager.h"
#include "engine/di/Resolver.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"

namespace economy {

template <class Base>
class BasicItemsContainer : public Base, public virtual IItemsContainer {
 public:
  BasicItemsContainer() : _items(std::make_shared<ItemsDictionary>()) {}

  ItemEvent& OnItemProvided() override { return _onItemProvided; }
  ItemEvent& OnProvidingRequested() override { return _onProvidingRequested; }
  ItemEvent& OnProvidingCanceled() override { return _onProvidingCanceled; }
  ItemEvent& OnItemReceived() override { return _onItemReceived; }
  ItemEvent& OnReceivingRequested() override { return _onReceivingRequested; }
  ItemEvent& OnReceivingCanceled() override { return _onReceivingCanceled; }
  ItemEvent& OnItemAdded() override { return _onItemAdded; }
  ItemEvent& OnItemRemoved() override { return _onItemRemoved; }

  ItemsDictionary& Items() override { return *_items; }
  const RequestsDictionary& ProvidingRequests() override { return _providingRequests; }
  const RequestsDictionary& ReceivingRequests() override { return _receivingRequests; }

  void Initialize(ItemsDictionaryPtr items) override;
  void AddItem(const std::string& id, int amount, bool ignoreRestrictions) override;
  // Merges the stack into the one of its item id, or stores this very stack; no
  // restriction check. Returns the amount added (less than the stack's only when the
  // stored one reached its bound).
  int AddItem(const ItemPtr& item);
  void RemoveItem(const std::string& id, int amount) override;
  int GetItemAmount(const std::string& id) override;
  bool ContainsItem(const std::string& id, int amount) override;
  bool ContainsItem(const std::string& id) override;
  ItemPtr GetItem(const std::string& id) override;
  // A new list of the stacks.
  std::vector<ItemPtr> GetItems();

  std::string RequestProviding(const std::string& id, int amount) override;
  ItemPtr CompleteProviding(const std::string& requestId) override;
  void CancelProviding(const std::string& requestId) override;
  bool CheckProvidingPossibility(const std::string& id, int amount) override;

  std::string RequestReceiving(const std::string& id, int amount) override;
  void CompleteReceiving(const std::string& requestId, ItemPtr item) override;
  void CancelReceiving(const std::string& requestId) override;
  bool CheckReceivingPossibility(const std::string& id, int amount) override;

  std::string ContainerId() { return IdOf(*this); }

 protected:
  void ConstructBase(std::shared_ptr<InventoryManager> inventoryManager, std::shared_ptr<ItemsManager> itemsManager,
                     engine::di::IObjectResolver& resolver);
  // A receiving request refused by the restrictions.
  virtual void OnReceivingRefused(const std::string&, int) {}

  std::shared_ptr<InventoryManager> _inventoryManager;
  std::shared_ptr<ItemsManager> _itemsManager;

 private:
  void Save();
  fundamentals::IData* DefinitionOf(const std::string& id, bool onlyItemData);
  // The stock of `id` plus every pending receipt of it plus `amount` stays an int.
  bool HasRoomFor(const std::string& id, int amount);
  // RemoveItem's work; the amount removed, or -1 when refused.
  int Take(const std::string& id, int amount);

  ItemEvent _onItemReceived;
  ItemEvent _onReceivingRequested;
  ItemEvent _onReceivingCanceled;
  ItemEvent _onItemProvided;
  ItemEvent _onProvidingRequested;
  ItemEvent _onProvidingCanceled;
  ItemEvent _onItemAdded;
  ItemEvent _onItemRemoved;
  ItemsDictionaryPtr _items;
  RequestsDictionary _providingRequests;
  RequestsDictionary _receivingRequests;
};

extern template class BasicItemsContainer<fundamentals::AttributableMonoBehaviour>;
extern template class BasicItemsContainer<fundamentals::AttributableScriptableData>;
extern template class BasicItemsContainer<fundamentals::Attributable>;

// A scene container: it registers itself when injected and unregisters when the level
// unloads. A container whose id is already registered is ignored by the registry and
// then never unregisters the other one.
class MonoItemsContainer : public BasicItemsContainer<fundamentals::AttributableMonoBehaviour> {
 public:
  void Construct(std::shared_ptr<InventoryManager> inventoryManager, std::shared_ptr<ItemsManager> itemsManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager, engine::di::IObjectResolver& resolver);
  void HandleLevelUnloading(const fundamentals::LevelUnloadingEvent& signal);

 private:
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  bool _registered = false;
};

// A data-asset container, registered by the registry from its installer's list and
// never unregistered. A receiving request refused by its restrictions raises
// OnReceivingCanceled (how a listener shows that it is full).
class ScriptableItemsContainer : public BasicItemsContainer<fundamentals::AttributableScriptableData> {
 public:
  void Construct(std::shared_ptr<InventoryManager> inventoryManager, std::shared_ptr<ItemsManager> itemsManager,
                 engine::di::IObjectResolver& resolver);

 protected:
  void OnReceivingRefused(const std::string& id, int amount) override;
};

// A plain container held in the inventory installer's list; registered as the asset one.
class SerializedItemContainer : public BasicItemsContainer<fundamentals::Attributable> {
 public:
  void Construct(std::shared_ptr<InventoryManager> inventoryManager, std::shared_ptr<ItemsManager> itemsManager,
                 engine::di::IObjectResolver& resolver);
};

}  // namespace economy
