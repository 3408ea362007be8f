/*
 * Lets a component act as provider or receiver on behalf of an items container that is found by id
 * or given to Initialize. Each call asks Bound for the container and forwards to it; with none,
 * attributes fall back to the local _unbound store, events to the proxy's own, and requests are
 * refused. Attribute events are relayed from the container, whereas transfer events are the
 * container's own objects, handed out directly. The ids of requests made through a proxy are
 * remembered, so that OnDestroy can cancel those still open and free their reservations.
 */
#include "economy/containers/SimpleItemProviders.h"

#include <algorithm>
#include <utility>

#include "economy/inventory/InventoryManager.h"
#include "fundamentals/attributes/DictionaryConverter.h"

namespace economy {

using fundamentals::AttributeKind;
using fundamentals::AttributeList;
using fundamentals::AttributePtr;
using fundamentals::IAttribute;
using fundamentals::IAttributable;
using fundamentals::TagKind;
using fundamentals::TagPtr;

namespace {

// The core operations of another attributable are protected; a member pointer formed
// through a derived class reaches them.
struct CoreAccess : IAttributable {
  // The pointer's type names IAttributable, where the member is declared, so it applies to any
  // attributable and no CoreAccess object is needed. A pointer to a virtual member still calls the
  // object's own override.
  static TagPtr GetTag(IAttributable& a, const TagKind& kind) { return (a.*&CoreAccess::DoGetTag)(kind); }
  static AttributePtr GetAttribute(IAttributable& a, const TagPtr& tag, const AttributeKind& kind,
                                   const IAttribute* sample) {
    return (a.*&CoreAccess::DoGetAttribute)(tag, kind, sample);
  }
  static AttributeList GetAttributes(IAttributable& a, const TagPtr& tag, const AttributeKind& kind, bool exact) {
    return (a.*&CoreAccess::DoGetAttributes)(tag, kind, exact);
  }
  static void AddAttribute(IAttributable& a, const TagPtr& tag, const AttributePtr& attribute) {
    (a.*&CoreAccess::DoAddAttribute)(tag, attribute);
  }
  static void RemoveAttribute(IAttributable& a, const TagPtr& tag, const AttributePtr& attribute) {
    (a.*&CoreAccess::DoRemoveAttribute)(tag, attribute);
  }
};

}  // namespace

// The serialized id must be loaded by now. The lookup is made once: if the container is not
// registered yet, the proxy stays unbound until Initialize or another Construct.
void ItemsContainerProxy::Construct(std::shared_ptr<InventoryManager> inventoryManager) {
  _inventoryManager = std::move(inventoryManager);
  if (!_inventoryManager) return;
  if (auto container = _inventoryManager->GetItemContainer(_itemContainerId)) Initialize(*container);
}

void ItemsContainerProxy::Initialize(IItemsContainer& container) {
  // Leaving the previous container first stops its attribute events from reaching this proxy's
  // listeners, and keeps a second Initialize with the same container from relaying each event
  // twice.
  if (IItemsContainer* previous = Bound()) {
    previous->OnAttributeAdded.Unsubscribe<&ItemsContainerProxy::RelayAttributeAdded>(this);
    previous->OnAttributeRemoved.Unsubscribe<&ItemsContainerProxy::RelayAttributeRemoved>(this);
  }
  _itemsContainer = engine::Ref<IItemsContainer>(&container);
  container.OnAttributeAdded.Subscribe<&ItemsContainerProxy::RelayAttributeAdded>(this);
  container.OnAttributeRemoved.Subscribe<&ItemsContainerProxy::RelayAttributeRemoved>(this);
  // Done after subscribing, so attribute events caused by these additions are relayed too. The
  // overrides go onto the container itself, so everyone who uses it sees them, not just users of
  // this proxy. Null tags and attributes are skipped.
  for (const auto& [tag, attributes] : _overrideAttributes) {
    if (!tag) continue;
    for (const AttributePtr& attribute : attributes)
      if (attribute) container.AddAttribute<fundamentals::ITag, IAttribute>(tag, attribute);
  }
}

// Ids no longer pending are pruned on each request, as a request may also be finished directly on
// the container. With A and B remembered, B and C pending and C new, the list becomes B, C. An
// empty id means a refusal and is not stored.
void ItemsContainerProxy::Remember(std::vector<std::string>& made, const std::string& requestId,
                                   const RequestsDictionary& pending) {
  std::erase_if(made, [&](const std::string& id) { return !pending.contains(id); });
  if (!requestId.empty()) made.push_back(requestId);
}

void ItemsContainerProxy::Forget(std::vector<std::string>& made, const std::string& requestId) {
  std::erase(made, requestId);
}

// Raises the container's event again as the proxy's own, so listeners can subscribe to the proxy
// without knowing the container, and stay subscribed when it is bound to another one.
void ItemsContainerProxy::RelayAttributeAdded(const TagPtr& tag, const AttributePtr& attribute) {
  OnAttributeAdded.Raise(tag, attribute);
}

void ItemsContainerProxy::RelayAttributeRemoved(const TagPtr& tag, const AttributePtr& attribute) {
  OnAttributeRemoved.Raise(tag, attribute);
}

// Returns the live dictionary, not a copy. A reference kept across Initialize still points at the
// former one.
fundamentals::AttributeDictionary& ItemsContainerProxy::Attributes() {
  if (IItemsContainer* container = Bound()) return container->Attributes();
  return _unbound._attributes;
}

TagPtr ItemsContainerProxy::DoGetTag(const TagKind& kind) {
  if (IItemsContainer* container = Bound()) return CoreAccess::GetTag(*container, kind);
  return _unbound.GetTag(kind);
}

AttributePtr ItemsContainerProxy::DoGetAttribute(const TagPtr& tag, const AttributeKind& kind,
                                                 const IAttribute* sample) {
  if (IItemsContainer* container = Bound()) return CoreAccess::GetAttribute(*container, tag, kind, sample);
  return _unbound.GetAttribute(tag, kind, sample);
}

AttributeList ItemsContainerProxy::DoGetAttributes(const TagPtr& tag, const AttributeKind& kind, bool exact) {
  if (IItemsContainer* container = Bound()) return CoreAccess::GetAttributes(*container, tag, kind, exact);
  return _unbound.GetAttributes(tag, kind, exact);
}

// When bound, the proxy's OnAttributeAdded comes through the relay, so raising it here as well
// would notify listeners twice. When unbound there is nothing to relay, so the proxy's event is
// passed along with the attribute.
void ItemsContainerProxy::DoAddAttribute(const TagPtr& tag, const AttributePtr& attribute) {
  if (IItemsContainer* container = Bound())
    CoreAccess::AddAttribute(*container, tag, attribute);
  else
    _unbound.AddAttribute(tag, attribute, OnAttributeAdded);
}

// Mirrors DoAddAttribute: the relay reports a removal when bound, and the event passed along
// serves the unbound case.
void ItemsContainerProxy::DoRemoveAttribute(const TagPtr& tag, const AttributePtr& attribute) {
  if (IItemsContainer* container = Bound())
    CoreAccess::RemoveAttribute(*container, tag, attribute);
  else
    _unbound.RemoveAttribute(tag, attribute, OnAttributeRemoved);
}

// The quoted names are the keys in the stored data, so they must stay the same even if the members
// are renamed. Both values have to be loaded before binding: Construct uses the id, and Initialize
// applies the overrides.
void ItemsContainerProxy::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  using Converter = fundamentals::DictionaryConverter<fundamentals::AttributeDictionary>;
  archive.Field("_itemContainerId", _itemContainerId);
  archive.Field("_overrideAttributes", _overrideAttributes, Converter::Read, Converter::Write);
}

// The choice is made at the moment of the call. A listener that subscribed while unbound sits on
// the local event and is not moved by Initialize, so bind first. Once bound, the event reports all
// transfers of the container, not just those made through this proxy.
ItemEvent& SimpleItemProvider::OnItemProvided() {
  IItemsContainer* container = Bound();
  return container ? container->OnItemProvided() : _onItemProvided;
}

ItemEvent& SimpleItemProvider::OnProvidingRequested() {
  IItemsContainer* container = Bound();
  return container ? container->OnProvidingRequested() : _onProvidingRequested;
}

ItemEvent& SimpleItemProvider::OnProvidingCanceled() {
  IItemsContainer* container = Bound();
  return container ? container->OnProvidingCanceled() : _onProvidingCanceled;
}

// When bound this lists the container's pending requests, including those made by others;
// _requests holds the ones made here.
const RequestsDictionary& SimpleItemProvider::ProvidingRequests() {
  IItemsContainer* container = Bound();
  return container ? container->ProvidingRequests() : _none;
}

std::string SimpleItemProvider::RequestProviding(const std::string& id, int amount) {
  IItemsContainer* container = Bound();
  if (!container) return {};
  std::string requestId = container->RequestProviding(id, amount);
  // Called after a refusal too, which then only prunes the list.
  Remember(_requests, requestId, container->ProvidingRequests());
  return requestId;
}

ItemPtr SimpleItemProvider::CompleteProviding(const std::string& requestId) {
  // Forgotten before forwarding: completion runs event handlers, and should one of them destroy
  // this component, OnDestroy no longer finds the id.
  Forget(_requests, requestId);
  IItemsContainer* container = Bound();
  return container ? container->CompleteProviding(requestId) : nullptr;
}

void SimpleItemProvider::CancelProviding(const std::string& requestId) {
  Forget(_requests, requestId);
  if (IItemsContainer* container = Bound()) container->CancelProviding(requestId);
}

void SimpleItemProvider::OnDestroy() {
  // The list is moved into a local first, because cancelling raises events whose handlers may come
  // back and change _requests during the loop. For the same reason Bound is asked again for each
  // id. Cancelling an id that was already completed does no harm.
  const std::vector<std::string> made = std::exchange(_requests, {});
  for (const std::string& requestId : made)
    if (IItemsContainer* container = Bound()) container->CancelProviding(requestId);
}

// False when unbound, in line with RequestProviding, which then returns the empty text.
bool SimpleItemProvider::CheckProvidingPossibility(const std::string& id, int amount) {
  IItemsContainer* container = Bound();
  return container && container->CheckProvidingPossibility(id, amount);
}

ItemEvent& SimpleItemReceiver::OnItemReceived() {
  IItemsContainer* container = Bound();
  return container ? container->OnItemReceived() : _onItemReceived;
}

ItemEvent& SimpleItemReceiver::OnReceivingRequested() {
  IItemsContainer* container = Bound();
  return container ? container->OnReceivingRequested() : _onReceivingRequested;
}

ItemEvent& SimpleItemReceiver::OnReceivingCanceled() {
  IItemsContainer* container = Bound();
  return container ? container->OnReceivingCanceled() : _onReceivingCanceled;
}

const RequestsDictionary& SimpleItemReceiver::ReceivingRequests() {
  IItemsContainer* container = Bound();
  return container ? container->ReceivingRequests() : _none;
}

// The empty text can mean a refusal by the container or no container at all; callers cannot tell
// the two apart from the result.
std::string SimpleItemReceiver::RequestReceiving(const std::string& id, int amount) {
  IItemsContainer* container = Bound();
  if (!container) return {};
  std::string requestId = container->RequestReceiving(id, amount);
  Remember(_requests, requestId, container->ReceivingRequests());
  return requestId;
}

void SimpleItemReceiver::CompleteReceiving(const std::string& requestId, ItemPtr item) {
  // The order matters more here than for a provider: the container keeps the request pending while
  // it raises its events. If a handler destroyed this component with the id still listed,
  // OnDestroy would cancel a request whose items had just arrived, and raise a cancel event for
  // it.
  Forget(_requests, requestId);
  if (IItemsContainer* container = Bound()) container->CompleteReceiving(requestId, std::move(item));
}

void SimpleItemReceiver::CancelReceiving(const std::string& requestId) {
  Forget(_requests, requestId);
  if (IItemsContainer* container = Bound()) container->CancelReceiving(requestId);
}

// Without this, room reserved by a receiver that is gone would stay taken until the container is
// initialized again. The list is emptied first, as in the provider.
void SimpleItemReceiver::OnDestroy() {
  const std::vector<std::string> made = std::exchange(_requests, {});
  for (const std::string& requestId : made)
    if (IItemsContainer* container = Bound()) container->CancelReceiving(requestId);
}

bool SimpleItemReceiver::CheckReceivingPossibility(const std::string& id, int amount) {
  IItemsContainer* container = Bound();
  return container && container->CheckReceivingPossibility(id, amount);
}

}  // namespace economy
