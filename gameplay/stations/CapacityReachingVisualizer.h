#pragma once
// A short-lived label over the player when its container refuses an item because it
// is full. The container must raise OnReceivingCanceled for a refused request (the
// data-asset containers do); a behaviour that asks first never requests, so only
// requesting transfers make it speak.
//
// Promises:
// - Every cancel of the watched item restarts the 0.5 s watch; one that comes more than
//   0.5 s after the previous one (or the creation), while the held amounts plus the
//   pending receipts reach the capacity's maximum, shows a label for `_releaseTime`
//   seconds, then releases it.
// - The player outlives the levels: at LevelUnloadingEvent the labels on screen go at
//   once and a new cancellation source serves the next level; the label contract is
//   queued for release again at each use. Disabling cancels as well.
#include <memory>
#include <string>

#include "economy/containers/IItemsContainer.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"
#include "fundamentals/utilities/Timers.h"

namespace gameplay {

class CapacityReachingVisualizer : public engine::Component {
 public:
  using LabelContract = fundamentals::AddressableInstantiateContract<fundamentals::GameObjectInstance>;

  CapacityReachingVisualizer();

  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager);
  void HandleLevelUnloading(const fundamentals::LevelUnloadingEvent& signal);
  bool CheckContainerCapacity();
  engine::Task<void> HandleReceivingCancel(std::string id, int amount);

  const fundamentals::StopWatch& Watch() const { return _stopWatch; }
  void Serialize(engine::Archive& archive) override;

  engine::Ref<economy::IItemsContainer> _itemsContainer;
  std::shared_ptr<LabelContract> _labelContract;
  float _releaseTime = 1;
  std::string _itemId;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void ReceivingCanceled(const std::string& id, int amount);

  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  engine::CancellationTokenSource _cancellationSource;
  fundamentals::StopWatch _stopWatch;
  engine::Ref<economy::IItemsContainer> _subscribed;
};

}  // namespace gameplay
