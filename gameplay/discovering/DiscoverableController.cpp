/*
 * Adds up what a site's container holds against the site's requirements, writes the fraction into
 * the progress attribute and discovers the site once nothing is missing. Construct has to run
 * before OnEnable, which subscribes to whatever container is cached by then. The receiver half
 * tells whether a delivery still fits, reading the requirement attributes of its own discoverable
 * reference; the two halves do not call each other.
 */
#include "gameplay/discovering/DiscoverableController.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"

namespace gameplay {

using economy::ItemsContainerAttribute;
using economy::RequiredItemAttribute;
using fundamentals::ParametersTag;
using fundamentals::VariablesTag;

void DiscoverableController::Construct(std::shared_ptr<economy::InventoryManager> inventoryManager) {
  _inventoryManager = std::move(inventoryManager);
  DiscoverableObject* discoverable = _discoverable.Get();
  if (!discoverable) return;
  _itemContainerAttribute = discoverable->GetAttribute<ParametersTag, ItemsContainerAttribute>();
  _requiredItemAttributes = discoverable->GetAttributes<ParametersTag, RequiredItemAttribute>();
  _progressAttribute = discoverable->GetAttribute<VariablesTag, ProgressAttribute>();
  if (!_inventoryManager) return;
  _itemsContainer =
      _inventoryManager->GetItemContainer(_itemContainerAttribute ? _itemContainerAttribute->Value() : std::string());
  if (economy::IItemsContainer* container = _itemsContainer.Get(); container && !_requiredItemAttributes.empty())
    container->AddAttribute<ParametersTag, RequiredItemAttribute>(
        std::make_shared<ParametersTag>(), std::make_shared<RequiredItemAttribute>(_requiredItemAttributes.front()->Value()));
}

void DiscoverableController::OnEnable() {
  if (economy::IItemsContainer* container = _itemsContainer.Get()) {
    container->OnItemAdded().Subscribe<&DiscoverableController::HandleItemAdded>(this);
    // Remembers the container actually subscribed to, so OnDisable detaches from that one even if
    // Construct has bound another in the meantime.
    _subscribed = _itemsContainer;
  }
  // Catches up with items that were already in the container or arrived while the component was
  // disabled.
  UpdateProgress();
}

void DiscoverableController::OnDisable() {
  if (economy::IItemsContainer* container = _subscribed.Get())
    container->OnItemAdded().Unsubscribe<&DiscoverableController::HandleItemAdded>(this);
  _subscribed.Reset();
}

// The arguments are not needed: progress is recounted from the container's totals, so it does not
// depend on having heard earlier additions.
void DiscoverableController::HandleItemAdded(const std::string&, int) { UpdateProgress(); }

void DiscoverableController::UpdateProgress() {
  DiscoverableObject* discoverable = _discoverable.Get();
  if (!discoverable || discoverable->IsDiscovered()) return;
  economy::IItemsContainer* container = _itemsContainer.Get();
  // 64-bit sums, so several large int amounts do not overflow.
  std::int64_t total = 0;
  std::int64_t delivered = 0;
  for (const auto& requirement : _requiredItemAttributes) {
    if (!requirement || !requirement->Value()) continue;
    const std::int64_t required = std::max(requirement->Value()->Amount(), 0);
    total += required;
    // With 10 of one item and 5 of another required, and 14 and 2 held, this adds 10 and 2: 12 of
    // 15 delivered, progress 0.8, 3 remaining.
    if (container)
      delivered += std::min<std::int64_t>(std::max(container->GetItemAmount(requirement->Value()->Id()), 0), required);
  }
  const std::int64_t remaining = total - delivered;
  const float progress =
      total == 0 ? 0.0f : engine::math::Clamp01(static_cast<float>(delivered) / static_cast<float>(total));
  if (_progressAttribute) _progressAttribute->SetValue(progress);
  // Decided on the whole-number remainder, not the float, so rounding cannot finish a site early.
  if (remaining <= 0) discoverable->Discover();
}

void DiscoverableController::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_discoverable", _discoverable);
}

void DiscoverableItemReceiver::Construct(std::shared_ptr<economy::InventoryManager> inventoryManager) {
  if (DiscoverableObject* discoverable = _discoverableObject.Get()) {
    _requiredItemAttributes = discoverable->GetAttributes<ParametersTag, RequiredItemAttribute>();
    auto containerId = discoverable->GetAttribute<ParametersTag, ItemsContainerAttribute>();
    _itemContainerId = containerId ? containerId->Value() : std::string();
  } else {
    _itemContainerId.clear();
  }
  ItemsContainerProxy::Construct(std::move(inventoryManager));
}

bool DiscoverableItemReceiver::CheckReceivingPossibility(const std::string& id, int amount) {
  auto requirement = std::find_if(_requiredItemAttributes.begin(), _requiredItemAttributes.end(), [&](const auto& r) {
    return r && r->Value() && r->Value()->Id() == id;
  });
  if (requirement == _requiredItemAttributes.end()) return false;
  economy::IItemsContainer* container = BoundContainer().Get();
  if (!container) return false;
  // With 10 required, 6 held and 3 already requested, 1 is missing: an amount of 1 passes here and
  // 2 is refused. If pending requests were left out, two deliveries under way could together
  // overshoot the requirement.
  std::int64_t missing = static_cast<std::int64_t>((*requirement)->Value()->Amount()) - container->GetItemAmount(id);
  for (const auto& [requestId, request] : container->ReceivingRequests())
    if (request.Id() == id) missing -= request.Amount();
  return missing >= amount && container->CheckReceivingPossibility(id, amount);
}

void DiscoverableItemReceiver::Serialize(engine::Archive& archive) {
  SimpleItemReceiver::Serialize(archive);
  archive.Field("_discoverableObject", _discoverableObject);
}

}  // namespace gameplay
