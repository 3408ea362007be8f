/*
 * Shows the upgrades screen at the upgrades table and spawns a pop-up for each receipt. Both parts
 * wait for an asset in a coroutine that may outlive its component, so each takes a Ref to itself
 * first and tests it before touching members again. The upgrades part also compares a counter of
 * leavings across the wait. The pop-up part fixes the position before waiting and fills in the
 * item data afterwards.
 */
#include "presentation/world/PlayerStationViews.h"

#include <exception>
#include <utility>

#include "economy/upgrades/Upgrades.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/serialization/Archive.h"

namespace presentation {

using engine::Ref;
using engine::Task;

// ---------------------------------------------------------------- ShowPlayerUpgradesBehaviour

void ShowPlayerUpgradesBehaviour::Construct(std::shared_ptr<UiManager> uiManager) { _uiManager = std::move(uiManager); }

void ShowPlayerUpgradesBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  // One screen at a time: a continuous provider would meet the table every frame.
  if (_spawningScreen || _upgradesScreen) return;
  if (!dynamic_cast<economy::UpgradesTable*>(&interplayObject)) return;
  ShowScreen().Forget();
}

Task<void> ShowPlayerUpgradesBehaviour::ShowScreen() {
  if (!_uiManager) co_return;
  Ref<ShowPlayerUpgradesBehaviour> self(this);
  const unsigned breaks = _breaks;
  // Raised before the wait so that Interplay turns away further meetings while the screen is
  // loading; the held ref takes over that task once the screen is there.
  _spawningScreen = true;
  Ref<PlayerUpgradesScreen> screen;
  try {
    Task<Ref<PlayerUpgradesScreen>> pending = _uiManager->ShowUiElement<PlayerUpgradesScreen>();
    screen = co_await pending;
  } catch (const std::exception&) {
    // The asset pipeline has logged it.
  }
  // This test must come before any member is used, the comparison of the leavings included,
  // because the component may have been destroyed during the wait.
  if (!self) co_return;
  _spawningScreen = false;
  if (breaks != _breaks) {
    // The player left the table while the screen was on its way.
    if (screen) _uiManager->HideUiElement(Ref<UiElement>(screen.Get()));
    co_return;
  }
  // After a failed show this stores an empty ref and the flag is already down, so the next meeting
  // with the table tries again.
  _upgradesScreen = screen;
  if (PlayerUpgradesScreen* shown = screen.Get()) {
    shown->Initialize(_playerAttributable, _backpackAttributable);
    shown->OnHide.Subscribe<&ShowPlayerUpgradesBehaviour::HandleHidding>(this);
  }
}

void ShowPlayerUpgradesBehaviour::HandleHidding() {
  // The member is emptied before the screen is hidden. Should hiding raise OnHide again, the
  // second call finds no screen and does nothing.
  const Ref<PlayerUpgradesScreen> screen = std::exchange(_upgradesScreen, Ref<PlayerUpgradesScreen>());
  if (PlayerUpgradesScreen* shown = screen.Get()) {
    shown->OnHide.Unsubscribe<&ShowPlayerUpgradesBehaviour::HandleHidding>(this);
    if (_uiManager) _uiManager->HideUiElement(Ref<UiElement>(shown));
  }
}

void ShowPlayerUpgradesBehaviour::Break(economy::IInterplayObject& interplayObject) {
  if (!dynamic_cast<economy::UpgradesTable*>(&interplayObject)) return;
  // Counted whether or not a screen is up: with none held, the change is what makes a pending
  // ShowScreen hide its result.
  ++_breaks;
  if (_upgradesScreen) HandleHidding();
}

void ShowPlayerUpgradesBehaviour::Serialize(engine::Archive& archive) {
  InterplayBehaviour::Serialize(archive);
  archive.Field("_playerAttributable", _playerAttributable);
  archive.Field("_backpackAttributable", _backpackAttributable);
}

// ---------------------------------------------------------------- ReceivedItemsVisualizer

ReceivedItemsVisualizer::ReceivedItemsVisualizer() : _resourcesViewContract(std::make_shared<ViewContract>()) {}

void ReceivedItemsVisualizer::Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                                        std::shared_ptr<economy::ItemsManager> itemsManager) {
  _assetsManager = std::move(assetsManager);
  _itemsManager = std::move(itemsManager);
  if (_assetsManager && _resourcesViewContract)
    _assetsManager->EnqueueContract(frame::ContractRef(_resourcesViewContract));
}

void ReceivedItemsVisualizer::OnEnable() {
  _cancellationSource = engine::CancellationTokenSource();
  _subscribed.clear();
  for (const Ref<economy::IItemReceiver>& receiver : _receivers)
    if (economy::IItemReceiver* live = receiver.Get()) {
      live->OnItemReceived().Subscribe<&ReceivedItemsVisualizer::ItemReceived>(this);
      // Only the receivers actually subscribed are listed, so OnDisable undoes exactly these even
      // if the public list has changed since.
      _subscribed.push_back(receiver);
    }
}

void ReceivedItemsVisualizer::OnDisable() {
  _cancellationSource.Cancel();
  for (const Ref<economy::IItemReceiver>& receiver : _subscribed)
    if (economy::IItemReceiver* live = receiver.Get())
      live->OnItemReceived().Unsubscribe<&ReceivedItemsVisualizer::ItemReceived>(this);
  _subscribed.clear();
}

void ReceivedItemsVisualizer::ItemReceived(const std::string& id, int amount) {
  HandleResourceReceiving(id, amount).Forget();
}

// The id is taken by value because the coroutine reads it after the wait, when the string behind
// the event's reference may be gone.
Task<void> ReceivedItemsVisualizer::HandleResourceReceiving(std::string id, int amount) {
  engine::Transform* spawnPoint = _spawnPoint.Get();
  if (!spawnPoint || !_assetsManager || !_resourcesViewContract) co_return;
  // Taken before the wait, so the pop-up appears where the spawn point was at the receipt, not
  // where it has moved since. With a spread of 1 and a point at x 5, y 2, x falls between 4 and 6
  // and y between 2 and 3.
  engine::Vector3 at = spawnPoint->Position();
  at.x += engine::Random::Range(-_spread, _spread);
  at.y += engine::Random::Range(0.0f, _spread);

  Ref<ReceivedItemsVisualizer> self(this);
  _assetsManager->EnqueueContract(frame::ContractRef(_resourcesViewContract));
  Task<Ref<ReceivedItemView>> pending =
      _assetsManager->GetAsset<ReceivedItemView>(frame::ContractRef(_resourcesViewContract));
  Ref<ReceivedItemView> view = co_await pending;
  if (!view) co_return;
  // With the visualizer gone nobody would place or fill the view, so it is given back here.
  if (!self) {
    view->Release();
    co_return;
  }
  view->GetTransform().SetParent(nullptr, true);
  view->GetTransform().SetPosition(at);
  // With no parent left the local rotation is the world rotation, so identity stands the pop-up
  // upright whatever way the spawn point faces.
  view->GetTransform().SetLocalRotation(engine::math::Identity);
  // Without an items manager the view is still initialized, with null data and the amount.
  Ref<fundamentals::IData> data = _itemsManager ? _itemsManager->GetItemData(id) : nullptr;
  view->Initialize(data.Get(), amount);
}

void ReceivedItemsVisualizer::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_receivers", _receivers);
  archive.Field("_resourcesViewContract", _resourcesViewContract);
  archive.Field("_spawnPoint", _spawnPoint);
  archive.Field("_spread", _spread);
}

}  // namespace presentation
