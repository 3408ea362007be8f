/*
 * Turns happenings in the game into completed tutorial steps. Anchors that listen to an event
 * share one pattern: Activate runs the base activation, drops any earlier subscription through
 * StopWatching and subscribes; the handler tests the condition and calls Complete; Deactivate
 * unsubscribes. What was subscribed to is remembered apart from the configured field, in a
 * _watched member or a flag, so unsubscribing reaches the same source even if the field has
 * changed. Where the condition is a state and not a moment, it is also tested without waiting for
 * an event, since it may already hold.
 */
#include "presentation/tutorial/TutorialAnchors.h"

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/HotelAttributes.h"
#include "presentation/upgrades/PlayerUpgradesScreen.h"
#include "units/units/UnitAttributes.h"

namespace presentation {

// ---------------------------------------------------------------- auto

void TutorialStepAutoAnchor::Activate() {
  // Base activation comes first because, without a delay, the step completes before this method
  // returns.
  TutorialStepAnchor::Activate();
  if (_delay > 0)
    CompleteLater(engine::Ref<TutorialStepAutoAnchor>(this), _delay).Forget();
  else
    Complete();
}

engine::Task<void> TutorialStepAutoAnchor::CompleteLater(engine::Ref<TutorialStepAutoAnchor> self, float delay) {
  // Counts unscaled time, so a changed time scale does not stretch or shorten the delay. The
  // anchor may be destroyed during the wait, which is why it is held as a reference and looked up
  // again afterwards.
  co_await engine::UnscaledSeconds(delay);
  if (TutorialStepAutoAnchor* anchor = self.Get()) anchor->Complete();
}

void TutorialStepAutoAnchor::Serialize(engine::Archive& archive) {
  TutorialStepAnchor::Serialize(archive);
  archive.Field("_delay", _delay);
}

// ---------------------------------------------------------------- discovering

void TutorialStepDiscoveringAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  // Counted afresh on each activation, or objects found during an earlier one would be counted
  // twice.
  _discoveredObjectsAmount = 0;
  for (const auto& listed : _discoverableObjects) {
    gameplay::DiscoverableObject* object = listed.Get();
    if (!object) continue;
    object->OnDiscovered().Subscribe<&TutorialStepDiscoveringAnchor::HandleDiscovering>(this);
    // Records exactly the objects subscribed to, for StopWatching to go through.
    _watched.push_back(listed);
    if (object->IsDiscovered()) ++_discoveredObjectsAmount;
  }
  // With three live objects, one of them already discovered, the count starts at 1 and two more
  // discoveries bring it to 3. An empty list completes at once, as 0 >= 0.
  if (_discoveredObjectsAmount >= static_cast<int>(_discoverableObjects.size())) Complete();
}

void TutorialStepDiscoveringAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  StopWatching();
}

void TutorialStepDiscoveringAnchor::HandleDiscovering(gameplay::IDiscoverable&) {
  // The sender is not examined, so the count relies on an object raising this event no more than
  // once while it is watched.
  ++_discoveredObjectsAmount;
  if (_discoveredObjectsAmount >= static_cast<int>(_discoverableObjects.size())) Complete();
}

void TutorialStepDiscoveringAnchor::StopWatching() {
  for (const auto& watched : _watched)
    if (gameplay::DiscoverableObject* object = watched.Get())
      object->OnDiscovered().Unsubscribe<&TutorialStepDiscoveringAnchor::HandleDiscovering>(this);
  _watched.clear();
}

void TutorialStepDiscoveringAnchor::Serialize(engine::Archive& archive) {
  TutorialStepAnchor::Serialize(archive);
  // The running count and the watch list are not stored, because Activate rebuilds both.
  archive.Field("_discoverableObjects", _discoverableObjects);
}

// ---------------------------------------------------------------- elevator

void TutorialStepElevatorAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  if (gameplay::Elevator* elevator = _elevator.Get()) {
    // Only markers added from now on count; those the elevator already carries are not looked for.
    elevator->OnAttributeAdded.Subscribe<&TutorialStepElevatorAnchor::HandleAttributeAdding>(this);
    _watched = _elevator;
  }
}

void TutorialStepElevatorAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  StopWatching();
}

void TutorialStepElevatorAnchor::HandleAttributeAdding(const fundamentals::TagPtr& tag,
                                                       const fundamentals::AttributePtr& attribute) {
  // Attributes added under other tags are ignored, and a null attribute is turned away before it
  // is dereferenced below.
  if (!dynamic_cast<const fundamentals::EffectsTag*>(tag.get()) || !attribute) return;
  // The derived anchor decides which marker it waits for; the subscribing and filtering stay
  // common to both.
  if (IsAwaitedMarker(*attribute)) Complete();
}

void TutorialStepElevatorAnchor::StopWatching() {
  // A destroyed elevator yields null here and needs no unsubscribing.
  if (gameplay::Elevator* elevator = _watched.Get())
    elevator->OnAttributeAdded.Unsubscribe<&TutorialStepElevatorAnchor::HandleAttributeAdding>(this);
  _watched.Reset();
}

void TutorialStepElevatorAnchor::Serialize(engine::Archive& archive) {
  TutorialStepAnchor::Serialize(archive);
  archive.Field("_elevator", _elevator);
}

// Waits for the completed marker. The pointer form of dynamic_cast gives null for any other
// attribute instead of throwing.
bool TutorialStepElevatorDisappearAnchor::IsAwaitedMarker(const fundamentals::IAttribute& attribute) const {
  return dynamic_cast<const gameplay::CompletedEffectAttribute*>(&attribute) != nullptr;
}

// Waits for the moving marker, so the step completes when the elevator receives it and not when it
// arrives.
bool TutorialStepElevatorUseAnchor::IsAwaitedMarker(const fundamentals::IAttribute& attribute) const {
  return dynamic_cast<const units::MovingEffectAttribute*>(&attribute) != nullptr;
}

// ---------------------------------------------------------------- interactable

void TutorialStepInteractableAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  if (units::Interactable* interactable = _interactable.Get()) {
    // The click is bound straight to the base method, as it needs no further test. The cast makes
    // the receiver a TutorialStepAnchor, the class that Complete is named through.
    interactable->OnPointerClick.Subscribe<&TutorialStepAnchor::Complete>(static_cast<TutorialStepAnchor*>(this));
    _watched = _interactable;
  }
}

void TutorialStepInteractableAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  StopWatching();
}

void TutorialStepInteractableAnchor::StopWatching() {
  if (units::Interactable* interactable = _watched.Get())
    interactable->OnPointerClick.Unsubscribe<&TutorialStepAnchor::Complete>(static_cast<TutorialStepAnchor*>(this));
  _watched.Reset();
}

void TutorialStepInteractableAnchor::Serialize(engine::Archive& archive) {
  TutorialStepAnchor::Serialize(archive);
  archive.Field("_interactable", _interactable);
}

// ---------------------------------------------------------------- item receiving

void TutorialStepItemReceivingAnchor::Construct(std::shared_ptr<TutorialManager> tutorialManager,
                                                engine::di::IObjectResolver& resolver,
                                                std::shared_ptr<economy::InventoryManager> inventoryManager) {
  TutorialStepAnchor::Construct(std::move(tutorialManager), resolver);
  _inventoryManager = std::move(inventoryManager);
  // May come back empty when the container is not registered yet; Activate then asks again.
  if (_inventoryManager) _itemsContainer = _inventoryManager->GetItemContainer(_itemContainerId);
}

void TutorialStepItemReceivingAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  // The container may have registered after this anchor was made.
  if (!_itemsContainer && _inventoryManager) _itemsContainer = _inventoryManager->GetItemContainer(_itemContainerId);
  economy::IItemsContainer* container = _itemsContainer.Get();
  if (!container) return;
  container->OnItemAdded().Subscribe<&TutorialStepItemReceivingAnchor::HandleItemAdding>(this);
  // Noted before the amount is tested, so that if Complete leads to Deactivate, StopWatching
  // already knows what to unsubscribe from.
  _watched = _itemsContainer;
  // For an amount of 5 with 2 already held, 3 are left when existing items count and 5 when they
  // do not. Holding 7 gives -2, which completes the step at once.
  _itemsLeftAmount = _amount - (_includeExistingItems ? container->GetItemAmount(_itemDataId) : 0);
  if (_itemsLeftAmount <= 0) Complete();
}

void TutorialStepItemReceivingAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  StopWatching();
}

void TutorialStepItemReceivingAnchor::HandleItemAdding(const std::string& id, int amount) {
  if (id != _itemDataId) return;
  // One addition may overshoot: with 3 left, receiving 5 gives -2, hence the test for zero or
  // less. Items taken out again do not raise the number.
  _itemsLeftAmount -= amount;
  if (_itemsLeftAmount <= 0) Complete();
}

void TutorialStepItemReceivingAnchor::StopWatching() {
  if (economy::IItemsContainer* container = _watched.Get())
    container->OnItemAdded().Unsubscribe<&TutorialStepItemReceivingAnchor::HandleItemAdding>(this);
  _watched.Reset();
}

void TutorialStepItemReceivingAnchor::Serialize(engine::Archive& archive) {
  TutorialStepAnchor::Serialize(archive);
  // The number of items left is not stored, since Activate works it out from these settings.
  archive.Field("_itemContainerId", _itemContainerId);
  archive.Field("_itemDataId", _itemDataId);
  archive.Field("_amount", _amount);
  archive.Field("_includeExistingItems", _includeExistingItems);
}

// ---------------------------------------------------------------- level initializing

void TutorialStepLevelInitializingAnchor::Construct(std::shared_ptr<TutorialManager> tutorialManager,
                                                    engine::di::IObjectResolver& resolver,
                                                    std::shared_ptr<fundamentals::DataManager> dataManager) {
  TutorialStepAnchor::Construct(std::move(tutorialManager), resolver);
  _dataManager = std::move(dataManager);
  // This can be empty when no level controller is published yet; the subscription made in Activate
  // fills it in later.
  if (_dataManager)
    _levelController = _dataManager->GetDataRef<gameplay::LevelController>(gameplay::LevelController::DataId);
}

void TutorialStepLevelInitializingAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  if (_dataManager) {
    // One call reads the present value and registers the handler for later ones. The value already
    // there is handed to the handler explicitly below.
    const auto current = _dataManager->GetData<gameplay::LevelController>(
        gameplay::LevelController::DataId,
        fundamentals::DataManager::Handler::Bind<&TutorialStepLevelInitializingAnchor::HandleDataReceiving>(this));
    _subscribed = true;
    if (current) HandleDataReceiving(current);
  }
  // Started even when no controller is known yet, because the wait looks at _levelController anew
  // on each check.
  CompleteWhenInitialized(engine::Ref<TutorialStepLevelInitializingAnchor>(this)).Forget();
}

engine::Task<void> TutorialStepLevelInitializingAnchor::CompleteWhenInitialized(
    engine::Ref<TutorialStepLevelInitializingAnchor> self) {
  auto ready = [self] {
    TutorialStepLevelInitializingAnchor* anchor = self.Get();
    // A destroyed anchor counts as ready so that the wait ends; the check after it then finds no
    // anchor and does nothing.
    if (!anchor) return true;
    gameplay::LevelController* controller = anchor->_levelController.Get();
    // Having a controller is not enough: it must also report itself initialized, so one published
    // early keeps the step waiting.
    return controller && controller->Initialized();
  };
  co_await engine::Until(ready);
  if (TutorialStepLevelInitializingAnchor* anchor = self.Get()) anchor->Complete();
}

void TutorialStepLevelInitializingAnchor::HandleDataReceiving(const fundamentals::DataManager::Value& value) {
  // A value of another type, or none, leaves the reference empty, and the wait goes on until a
  // later update brings a controller.
  _levelController = engine::Ref<gameplay::LevelController>(dynamic_cast<gameplay::LevelController*>(value.Get()));
}

void TutorialStepLevelInitializingAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  StopWatching();
}

void TutorialStepLevelInitializingAnchor::StopWatching() {
  // The flag keeps this from unsubscribing a handler that was not registered, as on the first
  // activation. The handler is bound again from the same method and object, which is what
  // identifies the earlier one.
  if (_subscribed && _dataManager)
    _dataManager->UnsubscribeToDataUpdates<gameplay::LevelController>(
        gameplay::LevelController::DataId,
        fundamentals::DataManager::Handler::Bind<&TutorialStepLevelInitializingAnchor::HandleDataReceiving>(this));
  _subscribed = false;
}

// ---------------------------------------------------------------- room completed

void TutorialStepRoomCompletedAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  // The number tells overlapping waits apart. If the anchor is activated, deactivated and
  // activated again before the first wait ends, that wait wakes with 1 while the counter stands at
  // 2 and gives up, so only the second one subscribes.
  WatchLater(engine::Ref<TutorialStepRoomCompletedAnchor>(this), ++_activations).Forget();
}

engine::Task<void> TutorialStepRoomCompletedAnchor::WatchLater(engine::Ref<TutorialStepRoomCompletedAnchor> self,
                                                               unsigned activation) {
  // The room is first looked at after a fixed step and a further frame, so marker changes made in
  // between are read as its state and not received as events.
  co_await engine::NextFixedStep();
  co_await engine::NextFrame();
  TutorialStepRoomCompletedAnchor* anchor = self.Get();
  // Only for the activation still running: not after a deactivation, nor twice.
  if (!anchor || !anchor->IsActivated() || anchor->_activations != activation) co_return;
  anchor->StartWatching();
}

void TutorialStepRoomCompletedAnchor::StartWatching() {
  gameplay::DiscoverableObject* floor = _discoverableObject.Get();
  if (!floor) return;
  floor->OnAttributeRemoved.Subscribe<&TutorialStepRoomCompletedAnchor::HandleAttributeRemoving>(this);
  _watched = _discoverableObject;
  // The room may already be finished, in which case no removal would follow to complete the step.
  // Both conditions are needed: no reserved marker left and the room discovered.
  if (!floor->ContainAttribute<fundamentals::EffectsTag, gameplay::ReservedEffectAttribute>() && floor->IsDiscovered())
    Complete();
}

void TutorialStepRoomCompletedAnchor::HandleAttributeRemoving(const fundamentals::TagPtr& tag,
                                                              const fundamentals::AttributePtr& attribute) {
  if (!dynamic_cast<const fundamentals::EffectsTag*>(tag.get())) return;
  // Casting a null pointer gives null, so a missing attribute is turned away here just like one of
  // another kind.
  if (!dynamic_cast<const gameplay::ReservedEffectAttribute*>(attribute.get())) return;
  gameplay::DiscoverableObject* floor = _watched.Get();
  // Losing the reserved marker is not enough on its own; the room must be discovered by then.
  if (floor && floor->IsDiscovered()) Complete();
}

void TutorialStepRoomCompletedAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  // If the delayed start has not run yet, nothing is watched and this does no work; WatchLater
  // then stops at its IsActivated check.
  StopWatching();
}

void TutorialStepRoomCompletedAnchor::StopWatching() {
  if (gameplay::DiscoverableObject* floor = _watched.Get())
    floor->OnAttributeRemoved.Unsubscribe<&TutorialStepRoomCompletedAnchor::HandleAttributeRemoving>(this);
  _watched.Reset();
}

void TutorialStepRoomCompletedAnchor::Serialize(engine::Archive& archive) {
  TutorialStepAnchor::Serialize(archive);
  archive.Field("_discoverableObject", _discoverableObject);
}

// ---------------------------------------------------------------- toolkit button

void TutorialStepUnityButtonAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  if (engine::ui::Button* button = _button.Get()) {
    // As with the interactable anchor, each click goes straight to the base method, and
    // StopWatching must name the same method and receiver.
    button->onClick.Subscribe<&TutorialStepAnchor::Complete>(static_cast<TutorialStepAnchor*>(this));
    _watched = _button;
  }
}

void TutorialStepUnityButtonAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  StopWatching();
}

void TutorialStepUnityButtonAnchor::StopWatching() {
  if (engine::ui::Button* button = _watched.Get())
    button->onClick.Unsubscribe<&TutorialStepAnchor::Complete>(static_cast<TutorialStepAnchor*>(this));
  _watched.Reset();
}

void TutorialStepUnityButtonAnchor::Serialize(engine::Archive& archive) {
  TutorialStepAnchor::Serialize(archive);
  archive.Field("_button", _button);
}

// ---------------------------------------------------------------- upgrades screen

void TutorialStepUpgradesShowedAnchor::Construct(std::shared_ptr<TutorialManager> tutorialManager,
                                                 engine::di::IObjectResolver& resolver,
                                                 std::shared_ptr<UiManager> uiManager) {
  TutorialStepAnchor::Construct(std::move(tutorialManager), resolver);
  _uiManager = std::move(uiManager);
}

void TutorialStepUpgradesShowedAnchor::Activate() {
  TutorialStepAnchor::Activate();
  StopWatching();
  if (!_uiManager) return;
  // UiManager raises this after placing the element in its container, so the screen is in place
  // when the step completes. A screen shown before this activation is not noticed.
  _uiManager->OnUiElementDisplayed.Subscribe<&TutorialStepUpgradesShowedAnchor::HandleUiElementDisplaying>(this);
  _watching = true;
}

void TutorialStepUpgradesShowedAnchor::Deactivate() {
  TutorialStepAnchor::Deactivate();
  StopWatching();
}

void TutorialStepUpgradesShowedAnchor::HandleUiElementDisplaying(UiElement& element) {
  // Matches subclasses of PlayerUpgradesScreen too, unlike the exact class matching in UiManager,
  // and whichever container the screen was shown in.
  if (dynamic_cast<PlayerUpgradesScreen*>(&element)) Complete();
}

void TutorialStepUpgradesShowedAnchor::StopWatching() {
  // A flag is enough here, because the shared pointer keeps the manager alive and the manager is
  // not replaced between activations.
  if (_watching && _uiManager)
    _uiManager->OnUiElementDisplayed.Unsubscribe<&TutorialStepUpgradesShowedAnchor::HandleUiElementDisplaying>(this);
  _watching = false;
}

}  // namespace presentation
