#pragma once
// The heap of building items: a provider that never runs out. It holds no stock,
// accepts every request and makes the items when a request is completed; it keeps
// nothing between levels and saves nothing.
//
// Promises:
// - RequestProviding answers a new GUID (36 characters, lower case) for any id and
//   amount, stores the request and raises OnProvidingRequested.
// - CompleteProviding of a held request removes it, raises OnItemProvided, then builds
//   a new stack of the id's definition (no definition: a stack without an item id).
//   An id it does not hold gives null; CancelProviding of one does nothing; neither
//   raises anything.
#include <memory>
#include <string>

#include "economy/containers/IItemsContainer.h"
#include "economy/interplay/IInterplayObject.h"
#include "economy/items/ItemsManager.h"
#include "fundamentals/attributes/Attributable.h"

namespace gameplay {

class BricksHeap : public fundamentals::AttributableMonoBehaviour,
                   public virtual economy::IItemProvider,
                   public virtual economy::IInterplayObject {
 public:
  void Construct(std::shared_ptr<economy::ItemsManager> itemsManager);

  economy::ItemEvent& OnItemProvided() override { return _onItemProvided; }
  economy::ItemEvent& OnProvidingRequested() override { return _onProvidingRequested; }
  economy::ItemEvent& OnProvidingCanceled() override { return _onProvidingCanceled; }
  const economy::RequestsDictionary& ProvidingRequests() override { return _providingRequests; }

  std::string RequestProviding(const std::string& id, int amount) override;
  economy::ItemPtr CompleteProviding(const std::string& requestId) override;
  void CancelProviding(const std::string& requestId) override;
  bool CheckProvidingPossibility(const std::string&, int) override { return true; }

 private:
  economy::ItemEvent _onItemProvided;
  economy::ItemEvent _onProvidingRequested;
  economy::ItemEvent _onProvidingCanceled;
  economy::RequestsDictionary _providingRequests;
  std::shared_ptr<economy::ItemsManager> _itemsManager;
};

}  // namespace gameplay
