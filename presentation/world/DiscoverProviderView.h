#pragma once
// The requirement panel over a construction site: one cell per requirement still
// missing (its item and the amount left), the background widened by `_viewWidth` for
// each cell past the first, and the animator's "Entered" following the site's
// interaction zone. When nothing is missing any more the panel keeps its last state.
#include <memory>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/zones/InteractionZone.h"
#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "presentation/views/ItemViews.h"

namespace presentation {

class DiscoverProviderView : public engine::Component {
 public:
  void Construct(std::shared_ptr<economy::InventoryManager> inventoryManager);
  void UpdateView();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<gameplay::DiscoverableObject> _discoverable;
  engine::Ref<engine::ui::RectTransform> _background;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<economy::InteractionZone> _interactable;
  float _viewWidth = 0;
  std::vector<engine::Ref<ItemParameterView>> _views;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void HandleItemAdded(const std::string& id, int amount);
  void HandleInteractionStarted();
  void HandleInteractionStopped();

  std::shared_ptr<economy::InventoryManager> _inventoryManager;
  engine::Ref<economy::IItemsContainer> _itemsContainer;
  float _startWidth = 0;
  engine::Ref<economy::IItemsContainer> _subscribedContainer;
  engine::Ref<economy::InteractionZone> _subscribedZone;
};

}  // namespace presentation
