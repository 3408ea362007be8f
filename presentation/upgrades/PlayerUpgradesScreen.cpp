/*
 * Connects three upgrade views and a close button to the player upgrades screen. Initialize stores
 * the two attributables and hands them to the views; while the screen is enabled, a view's request
 * is passed on through the screen's own OnUpgradeRequested.
 */
#include "presentation/upgrades/PlayerUpgradesScreen.h"

#include "engine/serialization/Archive.h"

namespace presentation {

void PlayerUpgradesScreen::Initialize(engine::Ref<fundamentals::IAttributable> playerAttributable,
                                      engine::Ref<fundamentals::IAttributable> backpackAttributable) {
  _playerAttributable = std::move(playerAttributable);
  _backpackAttributable = std::move(backpackAttributable);
  // The views read the stored fields, so both must be assigned first. Keeping them also lets a
  // later upgrade request initialize the views again.
  InitializeViews();
}

void PlayerUpgradesScreen::InitializeViews() {
  if (auto* view = _movementSpeedUpgradeView.Get()) view->Initialize(_playerAttributable);
  // Capacity belongs to the backpack's attributes; the two speed views work on the player's.
  if (auto* view = _capacityUpgradeView.Get()) view->Initialize(_backpackAttributable);
  if (auto* view = _buildingSpeedUpgradeView.Get()) view->Initialize(_playerAttributable);
}

void PlayerUpgradesScreen::HandleUpgradeRequest(fundamentals::IData* data) {
  InitializeViews();
  OnUpgradeRequested.Raise(data);
}

void PlayerUpgradesScreen::HandleCloseButtonClick() { OnHideAnimationEnded(); }

void PlayerUpgradesScreen::OnEnable() {
  AbstractScreen::OnEnable();
  Listen(true);
}

void PlayerUpgradesScreen::OnDisable() {
  AbstractScreen::OnDisable();
  Listen(false);
}

void PlayerUpgradesScreen::Listen(bool listen) {
  // Makes repeated calls with the same value harmless: a second enable would otherwise subscribe
  // every handler twice and raise each request twice.
  if (listen == _listening) return;
  _listening = listen;
  UpgradeView* views[] = {_movementSpeedUpgradeView.Get(), _capacityUpgradeView.Get(), _buildingSpeedUpgradeView.Get()};
  for (UpgradeView* view : views) {
    // An unassigned view is skipped, and the remaining views and the button are still connected.
    if (!view) continue;
    if (listen)
      view->OnUpgradeRequested.Subscribe<&PlayerUpgradesScreen::HandleUpgradeRequest>(this);
    else
      view->OnUpgradeRequested.Unsubscribe<&PlayerUpgradesScreen::HandleUpgradeRequest>(this);
  }
  if (Button* close = _closeButton.Get()) {
    if (listen)
      close->OnPointerClick.Subscribe<&PlayerUpgradesScreen::HandleCloseButtonClick>(this);
    else
      close->OnPointerClick.Unsubscribe<&PlayerUpgradesScreen::HandleCloseButtonClick>(this);
  }
}

void PlayerUpgradesScreen::Serialize(engine::Archive& archive) {
  AbstractScreen::Serialize(archive);
  archive.Field("_movementSpeedUpgradeView", _movementSpeedUpgradeView);
  archive.Field("_capacityUpgradeView", _capacityUpgradeView);
  archive.Field("_buildingSpeedUpgradeView", _buildingSpeedUpgradeView);
  archive.Field("_closeButton", _closeButton);
}

}  // namespace presentation
