/*
 * Shows what a construction site still needs by comparing its required items with what its
 * container holds. Start measures the background and draws the panel once; after that each item
 * added to the container runs UpdateView again, which recomputes the whole list. The interaction
 * zone drives only the animator flag. Subscriptions last from OnEnable to OnDisable, and the refs
 * to the subscribed objects are kept apart from the configured ones.
 */
#include "presentation/world/DiscoverProviderView.h"

#include "economy/containers/ContainerAttributes.h"
#include "economy/items/ItemAttributes.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"

namespace presentation {

using fundamentals::ParametersTag;

void DiscoverProviderView::Construct(std::shared_ptr<economy::InventoryManager> inventoryManager) {
  _inventoryManager = std::move(inventoryManager);
}

void DiscoverProviderView::OnEnable() {
  // The container is looked up on the first enabling that finds both the manager and the site,
  // then kept for later ones. A site without the container attribute asks with an empty id.
  if (!_itemsContainer && _inventoryManager)
    if (gameplay::DiscoverableObject* discoverable = _discoverable.Get()) {
      auto id = discoverable->GetAttribute<ParametersTag, economy::ItemsContainerAttribute>();
      _itemsContainer = _inventoryManager->GetItemContainer(id ? id->Value() : std::string());
    }
  if (economy::IItemsContainer* container = _itemsContainer.Get()) {
    container->OnItemAdded().Subscribe<&DiscoverProviderView::HandleItemAdded>(this);
    // Remembered so that OnDisable unsubscribes from the very object subscribed here, whatever the
    // other ref holds by then.
    _subscribedContainer = _itemsContainer;
  }
  if (economy::InteractionZone* zone = _interactable.Get()) {
    zone->OnInteractionStarted.Subscribe<&DiscoverProviderView::HandleInteractionStarted>(this);
    zone->OnInteractionStopped.Subscribe<&DiscoverProviderView::HandleInteractionStopped>(this);
    _subscribedZone = _interactable;
  }
}

void DiscoverProviderView::OnDisable() {
  if (economy::IItemsContainer* container = _subscribedContainer.Get())
    container->OnItemAdded().Unsubscribe<&DiscoverProviderView::HandleItemAdded>(this);
  _subscribedContainer.Reset();
  if (economy::InteractionZone* zone = _subscribedZone.Get()) {
    zone->OnInteractionStarted.Unsubscribe<&DiscoverProviderView::HandleInteractionStarted>(this);
    zone->OnInteractionStopped.Unsubscribe<&DiscoverProviderView::HandleInteractionStopped>(this);
  }
  _subscribedZone.Reset();
}

void DiscoverProviderView::Start() {
  // Measured before the first UpdateView, which resizes the background; measured later, the width
  // would already include the extra cells.
  if (engine::ui::RectTransform* background = _background.Get()) _startWidth = background->GetLocalRect().Width();
  UpdateView();
}

void DiscoverProviderView::HandleItemAdded(const std::string&, int) { UpdateView(); }

void DiscoverProviderView::HandleInteractionStarted() {
  if (engine::Animator* animator = _animator.Get()) animator->SetBool("Entered", true);
}

void DiscoverProviderView::HandleInteractionStopped() {
  if (engine::Animator* animator = _animator.Get()) animator->SetBool("Entered", false);
}

void DiscoverProviderView::UpdateView() {
  gameplay::DiscoverableObject* discoverable = _discoverable.Get();
  if (!discoverable) return;
  economy::IItemsContainer* container = _itemsContainer.Get();
  struct Missing {
    std::string id;
    int amount;
  };
  std::vector<Missing> missing;
  for (const auto& requirement : discoverable->GetAttributes<ParametersTag, economy::RequiredItemAttribute>()) {
    if (!requirement || !requirement->Value()) continue;
    const std::string& id = requirement->Value()->Id();
    // With 10 required and 4 in the container, 6 are left. Without a container everything counts
    // as missing, and a surplus gives a negative number that the next test drops.
    const int left = requirement->Value()->Amount() - (container ? container->GetItemAmount(id) : 0);
    if (left > 0) missing.push_back({id, left});
  }
  // Besides keeping the last state, this return guards the subtraction below: size() is unsigned,
  // so 0 - 1 would wrap to a huge width.
  if (missing.empty()) return;
  if (engine::ui::RectTransform* background = _background.Get()) {
    // The width the current anchors give, as the editor's horizontal size.
    const float target = _startWidth + _viewWidth * static_cast<float>(missing.size() - 1);
    engine::Vector2 size = background->SizeDelta();
    // The size delta is relative to the anchors, so it is moved by the difference between the
    // widths, not set to the target. With a start width of 200, a view width of 120 and 3 missing
    // items the target is 440; if the rect is 320 wide now, x grows by 120.
    size.x += target - background->GetLocalRect().Width();
    background->SetSizeDelta(size);
  }
  for (std::size_t i = 0; i < _views.size(); ++i) {
    ItemParameterView* view = _views[i].Get();
    if (!view) continue;
    // A cell is filled before it is activated, so it does not appear with old contents. Cells past
    // the missing list are switched off.
    if (i < missing.size()) view->Initialize(missing[i].id, missing[i].amount);
    view->GetGameObject().SetActive(i < missing.size());
  }
}

void DiscoverProviderView::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_discoverable", _discoverable);
  archive.Field("_background", _background);
  archive.Field("_animator", _animator);
  archive.Field("_interactable", _interactable);
  archive.Field("_viewWidth", _viewWidth);
  archive.Field("_views", _views);
}

}  // namespace presentation
