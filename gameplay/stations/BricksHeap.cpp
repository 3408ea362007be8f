/*
 * Provides items in two steps: RequestProviding files the id and amount under a new request id,
 * and CompleteProviding or CancelProviding takes that entry out again. The stack is made at
 * completion, and amounts are not checked against any stock.
 */
#include "gameplay/stations/BricksHeap.h"

#include <utility>

#include "economy/items/ItemData.h"
#include "engine/core/Random.h"

namespace gameplay {

void BricksHeap::Construct(std::shared_ptr<economy::ItemsManager> itemsManager) { _itemsManager = std::move(itemsManager); }

std::string BricksHeap::RequestProviding(const std::string& id, int amount) {
  std::string requestId = engine::Random::NewGuid();
  _providingRequests[requestId] = economy::ItemParameters(id, amount);
  _onProvidingRequested.Raise(id, amount);
  return requestId;
}

economy::ItemPtr BricksHeap::CompleteProviding(const std::string& requestId) {
  auto found = _providingRequests.find(requestId);
  if (found == _providingRequests.end()) return nullptr;
  // Copied because erasing invalidates the iterator. The entry is gone before the event is raised,
  // so a handler that completes or cancels the same request again finds nothing.
  const economy::ItemParameters request = found->second;
  _providingRequests.erase(found);
  const std::string id = request.Id();
  const int amount = request.Amount();
  _onItemProvided.Raise(id, amount);
  engine::Ref<fundamentals::IData> data = _itemsManager ? _itemsManager->GetItemData(id) : nullptr;
  // The cast gives null for a missing definition as well as for data that is not an ItemData.
  return std::make_shared<economy::Item>(dynamic_cast<economy::ItemData*>(data.Get()), amount);
}

void BricksHeap::CancelProviding(const std::string& requestId) {
  auto found = _providingRequests.find(requestId);
  if (found == _providingRequests.end()) return;
  const economy::ItemParameters request = found->second;
  _providingRequests.erase(found);
  _onProvidingCanceled.Raise(request.Id(), request.Amount());
}

}  // namespace gameplay
