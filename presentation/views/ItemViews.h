#pragma once
// The small displays of items and prices: an icon-and-amount cell, a price label, a
// pop-up of a received amount (screen elements), the item counter and the rotation of
// world-space canvases toward their camera (scene components).
#include <memory>
#include <string>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/items/ItemParameters.h"
#include "economy/items/ItemsManager.h"
#include "engine/animation/Animator.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "fundamentals/attributes/IData.h"
#include "presentation/screens/UiElement.h"

namespace presentation {

// An item's icon and an amount. An id without a definition leaves the cell as it is
// (no pop animation either).
class ItemParameterView : public UiElement {
 public:
  void Construct(std::shared_ptr<economy::ItemsManager> itemsManager);
  void Initialize(const economy::ItemParameters& itemParameters);
  // Icon from the definition's StaticsTag SpriteAttribute (none without one), the
  // amount in decimal, then the "Trigger" pop.
  void Initialize(const std::string& id, int amount);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::TextLabel> _amountLabel;
  engine::Ref<engine::Animator> _animator;

 private:
  std::shared_ptr<economy::ItemsManager> _itemsManager;
};

// The amount of an item price, coloured by whether the paying container's unreserved
// stock covers it. A container that is not registered leaves the colour as it was
// (the inventory logs the lookup); data without an item price changes nothing.
class PriceView : public UiElement {
 public:
  void Construct(std::shared_ptr<economy::InventoryManager> inventoryManager);
  void Initialize(fundamentals::IData* data);
  void Initialize(const std::string& text, bool available);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::TextLabel> _priceLabel;
  engine::Color _availableColor{1, 1, 1, 1};
  engine::Color _unavailableColor{1, 0, 0, 1};

 private:
  std::shared_ptr<economy::InventoryManager> _inventoryManager;
};

// A pop-up of a received amount: the label's authored text with every "<val>"
// replaced, the item's icon, shown for `_disableTime` seconds, then released.
//
// Promises: one release per use. Its time running out releases it, unless a later
// Initialize started a new use meanwhile; disabling it (which releases it, as every
// screen element) ends the display without a second release, so a pop-up taken from
// the pool again is not cut short. A failure of the display is logged and releases
// it too.
class ReceivedItemView : public UiElement {
 public:
  void Initialize(fundamentals::IData* itemData, int amount);

  const std::string& StartText() const { return _startText; }
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::TextLabel> _amountLabel;
  engine::Ref<engine::ui::Image> _icon;
  float _disableTime = 1;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task<void> Show(fundamentals::IData* itemData, int amount, int use);

  engine::CancellationTokenSource _cancellationSource;
  std::string _startText;
  int _uses = 0;
};

// The counter of one item in one inventory container: the stack's amount
// (reservations not subtracted) in the thousands form of engine/core/NumberText.h,
// refreshed on the container's added and removed events for that item. `_container`
// is shown while the amount is above 0 and hidden at 0 or less only with
// `_disableIfEmpty`; it is hidden while no container is known. A container that
// registers after the construction is waited for; each enabling waits and
// subscribes once.
class SimpleItemView : public engine::Component {
 public:
  void Construct(std::shared_ptr<economy::InventoryManager> inventoryManager);
  void RefreshViewInfo();
  void HandleItemAdding(const std::string& id, int amount);
  void HandleItemRemoving(const std::string& id, int amount);

  const engine::Ref<economy::IItemsContainer>& ItemsContainer() const { return _itemsContainer; }
  void Serialize(engine::Archive& archive) override;

  std::string _itemsContainerId;
  std::string _itemDataId;
  engine::Ref<engine::ui::TextLabel> _moneyText;
  engine::Ref<engine::GameObject> _container;
  bool _disableIfEmpty = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task<void> Enable(engine::CancellationToken token);

  std::shared_ptr<economy::InventoryManager> _inventoryManager;
  engine::Ref<economy::IItemsContainer> _itemsContainer;
  engine::CancellationTokenSource _cancellationSource;
  bool _isInitialized = false;
};

// Turns this object like the canvas's camera, with the z angle set against the tilt
// of the parent's up about the world forward axis (or held at 0 with
// freezeRotationZ), plus `offsetRotation`; when enabled and after every frame's
// updates. Without a camera nothing changes.
class WorldCanvasRotation : public engine::Component {
 public:
  virtual void Rotate();

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::Canvas> _canvas;
  engine::Vector3 offsetRotation{0, 0, 0};
  bool freezeRotationZ = false;

 protected:
  void OnEnable() override { Rotate(); }
  void LateUpdate() override { Rotate(); }
};

}  // namespace presentation
