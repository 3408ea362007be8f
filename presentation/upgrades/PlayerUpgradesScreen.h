#pragma once
// The pop-up of the upgrades table: the movement speed, capacity and building speed
// views of the player and its backpack, and a close button.
//
// Promises:
// - Initialize(player, backpack) keeps both and initializes the three views (movement
//   speed and building speed with the player, capacity with the backpack).
// - A view's upgrade request refreshes all three (money changed, so other prices may
//   change colour), then raises OnUpgradeRequested with that view's level data.
// - The close button ends the screen at once (no hide animation): OnHide is raised,
//   and whoever showed the screen hides it.
// - It listens to its views and its button only while enabled.
#include "engine/core/Event.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/attributes/IData.h"
#include "presentation/screens/AbstractScreen.h"
#include "presentation/screens/Button.h"
#include "presentation/upgrades/UpgradeViews.h"

namespace presentation {

class PlayerUpgradesScreen : public AbstractScreen {
 public:
  engine::Event<fundamentals::IData*> OnUpgradeRequested;

  void Initialize(engine::Ref<fundamentals::IAttributable> playerAttributable,
                  engine::Ref<fundamentals::IAttributable> backpackAttributable);
  void HandleUpgradeRequest(fundamentals::IData* data);
  void HandleCloseButtonClick();

  MovementSpeedUpgradeView* MovementSpeedView() const { return _movementSpeedUpgradeView.Get(); }
  CapacityUpgradeView* CapacityView() const { return _capacityUpgradeView.Get(); }
  BuildingSpeedUpgradeView* BuildingSpeedView() const { return _buildingSpeedUpgradeView.Get(); }
  Button* CloseButton() const { return _closeButton.Get(); }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<MovementSpeedUpgradeView> _movementSpeedUpgradeView;
  engine::Ref<CapacityUpgradeView> _capacityUpgradeView;
  engine::Ref<BuildingSpeedUpgradeView> _buildingSpeedUpgradeView;
  engine::Ref<Button> _closeButton;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  engine::Ref<fundamentals::IAttributable> _playerAttributable;
  engine::Ref<fundamentals::IAttributable> _backpackAttributable;

 private:
  void InitializeViews();
  void Listen(bool listen);

  bool _listening = false;
};

}  // namespace presentation
