#pragma once
// The anchors that complete their step on a trigger. Each one's Activate runs the
// base first and then watches; Deactivate runs the base first and then removes what
// Activate added. A goal met already completes inside Activate.
//
// Promises beyond the base (TutorialStepAnchor.h):
// - Activating an anchor that is still activated (disabled and enabled again during
//   its step) first drops the earlier activation's watching, so nothing is counted
//   twice. Counters start anew at every activation.
// - Waits that complete later hold the anchor only by reference; a wait that
//   outlives the step completes nothing (the manager ignores ids not current).
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryManager.h"
#include "engine/async/Task.h"
#include "engine/ui/Button.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/elevator/Elevator.h"
#include "gameplay/levels/LevelController.h"
#include "presentation/screens/UiManager.h"
#include "presentation/tutorial/TutorialStepAnchor.h"
#include "units/input/Interactable.h"

namespace presentation {

// Completes `_delay` seconds of real time after activation, at once for 0 or less.
// The wait goes on after deactivation.
class TutorialStepAutoAnchor : public TutorialStepAnchor {
 public:
  void Activate() override;
  void Serialize(engine::Archive& archive) override;

  float _delay = 0;

 private:
  static engine::Task<void> CompleteLater(engine::Ref<TutorialStepAutoAnchor> self, float delay);
};

// Completes when every listed object has been built: it counts the built ones at
// activation and every OnDiscovered after (events, not objects).
class TutorialStepDiscoveringAnchor : public TutorialStepAnchor {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  int DiscoveredObjectsAmount() const { return _discoveredObjectsAmount; }

  std::vector<engine::Ref<gameplay::DiscoverableObject>> _discoverableObjects;

 private:
  void HandleDiscovering(gameplay::IDiscoverable& discoverable);
  void StopWatching();

  int _discoveredObjectsAmount = 0;
  std::vector<engine::Ref<gameplay::DiscoverableObject>> _watched;
};

// Watches the elevator's added attributes for one marker class (or a subclass) under
// EffectsTag (or a subclass).
class TutorialStepElevatorAnchor : public TutorialStepAnchor {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<gameplay::Elevator> _elevator;

 protected:
  virtual bool IsAwaitedMarker(const fundamentals::IAttribute& attribute) const = 0;

 private:
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void StopWatching();

  engine::Ref<gameplay::Elevator> _watched;
};

// Completes when the elevator is done and retires (CompletedEffectAttribute).
class TutorialStepElevatorDisappearAnchor : public TutorialStepElevatorAnchor {
 protected:
  bool IsAwaitedMarker(const fundamentals::IAttribute& attribute) const override;
};

// Completes when the elevator's cabin starts moving (MovingEffectAttribute).
class TutorialStepElevatorUseAnchor : public TutorialStepElevatorAnchor {
 protected:
  bool IsAwaitedMarker(const fundamentals::IAttribute& attribute) const override;
};

// Completes on a click of the interactable.
class TutorialStepInteractableAnchor : public TutorialStepAnchor {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<units::Interactable> _interactable;

 private:
  void StopWatching();

  engine::Ref<units::Interactable> _watched;
};

// Completes once `_amount` items of `_itemDataId` have been added to the container
// since activation, counting those already there with `_includeExistingItems`. The
// container is looked up at construction and, when it was missing, again at each
// activation.
class TutorialStepItemReceivingAnchor : public TutorialStepAnchor {
 public:
  void Construct(std::shared_ptr<TutorialManager> tutorialManager, engine::di::IObjectResolver& resolver,
                 std::shared_ptr<economy::InventoryManager> inventoryManager);

  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  int ItemsLeftAmount() const { return _itemsLeftAmount; }

  std::string _itemContainerId;
  std::string _itemDataId;
  int _amount = 0;
  bool _includeExistingItems = false;

 private:
  void HandleItemAdding(const std::string& id, int amount);
  void StopWatching();

  std::shared_ptr<economy::InventoryManager> _inventoryManager;
  engine::Ref<economy::IItemsContainer> _itemsContainer;
  engine::Ref<economy::IItemsContainer> _watched;
  int _itemsLeftAmount = 0;
};

// Completes once the level's controller, published under "LevelController", has
// finished its start. It reads the registry at construction and at activation (the
// controller may publish itself between the two), and follows later publications
// while activated. The wait goes on after deactivation.
class TutorialStepLevelInitializingAnchor : public TutorialStepAnchor {
 public:
  void Construct(std::shared_ptr<TutorialManager> tutorialManager, engine::di::IObjectResolver& resolver,
                 std::shared_ptr<fundamentals::DataManager> dataManager);

  void Activate() override;
  void Deactivate() override;

 private:
  static engine::Task<void> CompleteWhenInitialized(engine::Ref<TutorialStepLevelInitializingAnchor> self);
  void HandleDataReceiving(const fundamentals::DataManager::Value& value);
  void StopWatching();

  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<gameplay::LevelController> _levelController;
  bool _subscribed = false;
};

// Completes when the floor is built and no visitor holds it. It looks one physics
// step and one frame after activation (the reservation of a visitor who just arrived
// lands meanwhile), then on every removal of the reservation.
class TutorialStepRoomCompletedAnchor : public TutorialStepAnchor {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<gameplay::DiscoverableObject> _discoverableObject;

 private:
  static engine::Task<void> WatchLater(engine::Ref<TutorialStepRoomCompletedAnchor> self, unsigned activation);
  void StartWatching();
  void HandleAttributeRemoving(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void StopWatching();

  engine::Ref<gameplay::DiscoverableObject> _watched;
  unsigned _activations = 0;
};

// Completes on a click of the toolkit button.
class TutorialStepUnityButtonAnchor : public TutorialStepAnchor {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::ui::Button> _button;

 private:
  void StopWatching();

  engine::Ref<engine::ui::Button> _watched;
};

// Completes when the screen manager displays the player upgrades screen (or a
// subclass of it); other screens do nothing.
class TutorialStepUpgradesShowedAnchor : public TutorialStepAnchor {
 public:
  void Construct(std::shared_ptr<TutorialManager> tutorialManager, engine::di::IObjectResolver& resolver,
                 std::shared_ptr<UiManager> uiManager);

  void Activate() override;
  void Deactivate() override;

 private:
  void HandleUiElementDisplaying(UiElement& element);
  void StopWatching();

  std::shared_ptr<UiManager> _uiManager;
  bool _watching = false;
};

}  // namespace presentation
