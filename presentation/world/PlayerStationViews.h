#pragma once
// What the player's stations show: the upgrades screen while the player stands at the
// upgrades table, and a pop-up for each amount the player's receivers receive.
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/interplay/InterplayBehaviour.h"
#include "economy/items/ItemsManager.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "presentation/screens/UiManager.h"
#include "presentation/upgrades/PlayerUpgradesScreen.h"
#include "presentation/views/ItemViews.h"

namespace presentation {

// Held by a trigger-fed interplay controller of the player: meeting an UpgradesTable
// shows the upgrades screen and initializes it with the player and its backpack;
// leaving the table, or the screen's own OnHide, hides it; a screen that arrives after
// the player left is hidden at once. While a screen is being shown or is up, further
// meetings do nothing, so one screen is held at a time.
class ShowPlayerUpgradesBehaviour : public economy::InterplayBehaviour {
 public:
  void Construct(std::shared_ptr<UiManager> uiManager);

  void Interplay(economy::IInterplayObject& interplayObject) override;
  void Break(economy::IInterplayObject& interplayObject) override;
  engine::Task<void> ShowScreen();
  void HandleHidding();

  PlayerUpgradesScreen* Screen() const { return _upgradesScreen.Get(); }
  bool IsSpawningScreen() const { return _spawningScreen; }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _playerAttributable;
  engine::Ref<fundamentals::IAttributable> _backpackAttributable;

 private:
  std::shared_ptr<UiManager> _uiManager;
  engine::Ref<PlayerUpgradesScreen> _upgradesScreen;
  bool _spawningScreen = false;
  // Leavings of the table so far, so that a show outlived by one is dropped.
  unsigned _breaks = 0;
};

// A pop-up (a ReceivedItemView) for each receipt of its receivers, placed at the spawn
// point scattered by up to `_spread` sideways and upwards, taken out of its parent.
// A pop-up already asked for is still shown when the visualizer is disabled. The
// player outlives the levels: the pop-up contract is queued for release at each use.
class ReceivedItemsVisualizer : public engine::Component {
 public:
  using ViewContract = fundamentals::AddressableInstantiateContract<ReceivedItemView>;

  ReceivedItemsVisualizer();

  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<economy::ItemsManager> itemsManager);
  engine::Task<void> HandleResourceReceiving(std::string id, int amount);

  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<economy::IItemReceiver>> _receivers;
  std::shared_ptr<ViewContract> _resourcesViewContract;
  engine::Ref<engine::Transform> _spawnPoint;
  float _spread = 1;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ItemReceived(const std::string& id, int amount);

  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<economy::ItemsManager> _itemsManager;
  engine::CancellationTokenSource _cancellationSource;
  std::vector<engine::Ref<economy::IItemReceiver>> _subscribed;
};

}  // namespace presentation
