#pragma once
// The two-sided transfer protocol and the item container.
//
// A providing request reserves stock, a receiving request reserves room; each answers
// with a request id (a new GUID), the empty text when refused. Completing or cancelling
// an id that is not pending does nothing. Events carry the item id and the amount.
#include <memory>
#include <string>

#include "economy/items/Item.h"
#include "economy/items/ItemParameters.h"
#include "engine/core/Event.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/attributes/IAttributable.h"

namespace economy {

// Item id -> stack, in insertion order. Shared by a container and the registry.
using ItemsDictionary = engine::OrderedMap<std::string, ItemPtr>;
using ItemsDictionaryPtr = std::shared_ptr<ItemsDictionary>;
// Request id -> (item id, amount).
using RequestsDictionary = engine::OrderedMap<std::string, ItemParameters>;
using ItemEvent = engine::Event<const std::string&, int>;

class IItemProvider : public virtual fundamentals::IAttributable {
 public:
  virtual ItemEvent& OnItemProvided() = 0;
  virtual ItemEvent& OnProvidingRequested() = 0;
  virtual ItemEvent& OnProvidingCanceled() = 0;
  virtual const RequestsDictionary& ProvidingRequests() = 0;
  virtual std::string RequestProviding(const std::string& id, int amount) = 0;
  // The handed-out stack, or null.
  virtual ItemPtr CompleteProviding(const std::string& requestId) = 0;
  virtual void CancelProviding(const std::string& requestId) = 0;
  virtual bool CheckProvidingPossibility(const std::string& id, int amount) = 0;
};

class IItemReceiver : public virtual fundamentals::IAttributable {
 public:
  virtual ItemEvent& OnItemReceived() = 0;
  virtual ItemEvent& OnReceivingRequested() = 0;
  virtual ItemEvent& OnReceivingCanceled() = 0;
  virtual const RequestsDictionary& ReceivingRequests() = 0;
  virtual std::string RequestReceiving(const std::string& id, int amount) = 0;
  virtual void CompleteReceiving(const std::string& requestId, ItemPtr item) = 0;
  virtual void CancelReceiving(const std::string& requestId) = 0;
  virtual bool CheckReceivingPossibility(const std::string& id, int amount) = 0;
};

class IItemsContainer : public virtual IItemProvider, public virtual IItemReceiver {
 public:
  virtual ItemEvent& OnItemAdded() = 0;
  virtual ItemEvent& OnItemRemoved() = 0;
  virtual ItemsDictionary& Items() = 0;
  // Takes the dictionary (shared, not copied) and forgets every pending request.
  virtual void Initialize(ItemsDictionaryPtr items) = 0;
  virtual void AddItem(const std::string& id, int amount, bool ignoreRestrictions) = 0;
  virtual void RemoveItem(const std::string& id, int amount) = 0;
  // The stack's amount, reservations not subtracted; 0 without a stack.
  virtual int GetItemAmount(const std::string& id) = 0;
  // Whether the unreserved stock covers `amount`.
  virtual bool ContainsItem(const std::string& id, int amount) = 0;
  virtual bool ContainsItem(const std::string& id) = 0;
  virtual ItemPtr GetItem(const std::string& id) = 0;
};

// The StaticsTag IdAttribute's value of an attributable (a container's id); empty without one.
std::string IdOf(fundamentals::IAttributable& attributable);

}  // namespace economy
