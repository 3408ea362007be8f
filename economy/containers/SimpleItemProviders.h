#pragma once
// Scene components that expose a registered container under another object (a bricks
// heap, a floor) as a provider or a receiver and as an interplay object.
//
// Promises:
// - Construct looks the container `_itemContainerId` up once (logging "Requested item
//   container doesn't exist!" when it is missing) and, when found, binds it.
// - Binding imposes `_overrideAttributes` on the container: an attribute of a class the
//   container already holds under that tag gives it its value (SetInstance); any other
//   is added to the container as it is.
// - While bound, every member of the provider (receiver) side and of IAttributable
//   forwards to the container: the events returned are the container's, and the
//   container's OnAttributeAdded / OnAttributeRemoved are raised again on this
//   component. Unbound, requests are refused, completions hand out nothing, checks
//   fail, and the attributes are an empty set of the component's own.
// - When the component is destroyed, the requests it made on the container and that
//   are still pending there are cancelled (with the container's cancel events), so no
//   reservation outlives the object that made it.
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/interplay/IInterplayObject.h"
#include "economy/inventory/InventoryManager.h"
#include "engine/scene/Component.h"
#include "fundamentals/attributes/AttributeStore.h"

namespace economy {

class ItemsContainerProxy : public engine::Component,
                            public virtual fundamentals::IAttributable,
                            public virtual IInterplayObject {
 public:
  void Construct(std::shared_ptr<InventoryManager> inventoryManager);
  void Initialize(IItemsContainer& container);
  const engine::Ref<IItemsContainer>& BoundContainer() const { return _itemsContainer; }

  fundamentals::AttributeDictionary& Attributes() override;
  void Serialize(engine::Archive& archive) override;

  std::string _itemContainerId;
  fundamentals::AttributeDictionary _overrideAttributes;

 protected:
  IItemsContainer* Bound() const { return _itemsContainer.Get(); }
  // Remembers a request made through this component; forgets the ones no longer
  // pending in `pending`.
  static void Remember(std::vector<std::string>& made, const std::string& requestId, const RequestsDictionary& pending);
  static void Forget(std::vector<std::string>& made, const std::string& requestId);

  fundamentals::TagPtr DoGetTag(const fundamentals::TagKind& kind) override;
  fundamentals::AttributePtr DoGetAttribute(const fundamentals::TagPtr& tag, const fundamentals::AttributeKind& kind,
                                            const fundamentals::IAttribute* sample) override;
  fundamentals::AttributeList DoGetAttributes(const fundamentals::TagPtr& tag,
                                              const fundamentals::AttributeKind& kind, bool exact) override;
  void DoAddAttribute(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;
  void DoRemoveAttribute(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) override;

  std::shared_ptr<InventoryManager> _inventoryManager;
  engine::Ref<IItemsContainer> _itemsContainer;

 private:
  void RelayAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void RelayAttributeRemoved(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);

  fundamentals::AttributeStore _unbound;
};

class SimpleItemProvider : public ItemsContainerProxy, public virtual IItemProvider {
 public:
  ItemEvent& OnItemProvided() override;
  ItemEvent& OnProvidingRequested() override;
  ItemEvent& OnProvidingCanceled() override;
  const RequestsDictionary& ProvidingRequests() override;

  std::string RequestProviding(const std::string& id, int amount) override;
  ItemPtr CompleteProviding(const std::string& requestId) override;
  void CancelProviding(const std::string& requestId) override;
  bool CheckProvidingPossibility(const std::string& id, int amount) override;

 protected:
  void OnDestroy() override;

 private:
  std::vector<std::string> _requests;
  ItemEvent _onItemProvided;
  ItemEvent _onProvidingRequested;
  ItemEvent _onProvidingCanceled;
  RequestsDictionary _none;
};

class SimpleItemReceiver : public ItemsContainerProxy, public virtual IItemReceiver {
 public:
  ItemEvent& OnItemReceived() override;
  ItemEvent& OnReceivingRequested() override;
  ItemEvent& OnReceivingCanceled() override;
  const RequestsDictionary& ReceivingRequests() override;

  // Forwards to the container's RequestReceiving, which applies the container's own
  // restrictions, not this component's CheckReceivingPossibility.
  std::string RequestReceiving(const std::string& id, int amount) override;
  void CompleteReceiving(const std::string& requestId, ItemPtr item) override;
  void CancelReceiving(const std::string& requestId) override;
  bool CheckReceivingPossibility(const std::string& id, int amount) override;

 protected:
  void OnDestroy() override;

 private:
  std::vector<std::string> _requests;
  ItemEvent _onItemReceived;
  ItemEvent _onReceivingRequested;
  ItemEvent _onReceivingCanceled;
  RequestsDictionary _none;
};

}  // namespace economy
