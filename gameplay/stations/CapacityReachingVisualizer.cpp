/*
 * Shows a label for a limited time when a full container cancels a receipt of the watched item.
 * OnEnable subscribes to the container, ReceivingCanceled starts one HandleReceivingCancel per
 * event, and Update advances the watch that keeps labels from following each other too closely.
 * The shared cancellation source cuts the display time short on disabling, destruction or level
 * unloading.
 */
#include "gameplay/stations/CapacityReachingVisualizer.h"

#include <cstdint>
#include <utility>

#include "economy/items/ItemAttributes.h"
#include "engine/async/Wait.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"

namespace gameplay {

using engine::Ref;
using engine::Task;

namespace {
constexpr float kQuietTime = 0.5f;
}

CapacityReachingVisualizer::CapacityReachingVisualizer() : _labelContract(std::make_shared<LabelContract>()) {}

void CapacityReachingVisualizer::Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                                           std::shared_ptr<fundamentals::EventsManager> eventsManager) {
  _assetsManager = std::move(assetsManager);
  _eventsManager = std::move(eventsManager);
  if (_assetsManager && _labelContract) _assetsManager->EnqueueContract(frame::ContractRef(_labelContract));
  if (_eventsManager)
    _eventsManager->Subscribe<fundamentals::LevelUnloadingEvent, &CapacityReachingVisualizer::HandleLevelUnloading>(this);
}

void CapacityReachingVisualizer::OnEnable() {
  _cancellationSource = engine::CancellationTokenSource();
  // _itemsContainer is public and may change while enabled, so the container subscribed to is kept
  // for OnDisable.
  _subscribed = _itemsContainer;
  if (economy::IItemsContainer* container = _subscribed.Get())
    container->OnReceivingCanceled().Subscribe<&CapacityReachingVisualizer::ReceivingCanceled>(this);
}

void CapacityReachingVisualizer::OnDisable() {
  _cancellationSource.Cancel();
  if (economy::IItemsContainer* container = _subscribed.Get())
    container->OnReceivingCanceled().Unsubscribe<&CapacityReachingVisualizer::ReceivingCanceled>(this);
  _subscribed.Reset();
}

// The level event is held from Construct until here, not just while the component is enabled.
void CapacityReachingVisualizer::OnDestroy() {
  _cancellationSource.Cancel();
  if (_eventsManager)
    _eventsManager->Unsubscribe<fundamentals::LevelUnloadingEvent, &CapacityReachingVisualizer::HandleLevelUnloading>(this);
}

void CapacityReachingVisualizer::Update() { _stopWatch.Tick(engine::Time::DeltaTime()); }

void CapacityReachingVisualizer::HandleLevelUnloading(const fundamentals::LevelUnloadingEvent&) {
  // The labels of the level go; the player stays for the next one.
  _cancellationSource.Cancel();
  // Cancelling ends the waits of the labels on screen; the new source is needed because later
  // labels would otherwise be cancelled from the start.
  _cancellationSource = engine::CancellationTokenSource();
}

bool CapacityReachingVisualizer::CheckContainerCapacity() {
  economy::IItemsContainer* container = _itemsContainer.Get();
  if (!container) return false;
  auto capacity = container->GetAttribute<fundamentals::CharacteristicsTag, fundamentals::CapacityAttribute>();
  if (!capacity) return false;
  std::int64_t total = 0;
  for (const auto& [id, stack] : container->Items())
    if (stack) total += stack->Amount();
  // Pending receipts take up room too: with a maximum of 10, 7 held and 3 on the way count as
  // full. The sum is 64-bit so that adding many int amounts does not overflow.
  for (const auto& [requestId, request] : container->ReceivingRequests()) total += request.Amount();
  return total >= capacity->MaxValue();
}

void CapacityReachingVisualizer::ReceivingCanceled(const std::string& id, int amount) {
  // Not owned by the component: a label it shows is released whatever happens to it.
  HandleReceivingCancel(id, amount).Forget();
}

Task<void> CapacityReachingVisualizer::HandleReceivingCancel(std::string id, int) {
  if (id != _itemId) co_return;
  // Read before the reset, which happens even if no label follows. With the watch started at 0,
  // cancels at 1.0, 1.3 and 1.9 s give gaps of 1.0, 0.3 and 0.6, so the first and third may show a
  // label. A gap of exactly 0.5 is still too short.
  const float sincePrevious = _stopWatch.Time;
  _stopWatch.Reset();
  if (!(sincePrevious > kQuietTime) || !CheckContainerCapacity()) co_return;
  if (!_assetsManager || !_labelContract) co_return;

  Ref<CapacityReachingVisualizer> self(this);
  // Taken before the label is loaded: if the level unloads during the load, this token is
  // cancelled and the label goes at once, while the new source's token would let it stay.
  const engine::CancellationToken token = _cancellationSource.Token();
  _assetsManager->EnqueueContract(frame::ContractRef(_labelContract));
  Task<Ref<fundamentals::GameObjectInstance>> pending =
      _assetsManager->GetAsset<fundamentals::GameObjectInstance>(frame::ContractRef(_labelContract));
  Ref<fundamentals::GameObjectInstance> label = co_await pending;
  if (!label) co_return;
  label->GetTransform().SetLocalPosition(engine::math::Zero);
  label->GetTransform().SetLocalRotation(engine::math::Identity);
  // The component may be gone after the load; the label then gets no display time and is released
  // below.
  const float releaseTime = self ? _releaseTime : 0.0f;
  try {
    co_await engine::Milliseconds(static_cast<int>(releaseTime * 1000.0f), token);
  } catch (const engine::OperationCanceledError&) {
    // Cut short: the label goes at once.
  }
  if (fundamentals::GameObjectInstance* live = label.Get()) live->Release();
}

void CapacityReachingVisualizer::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_itemsContainer", _itemsContainer);
  archive.Field("_labelContract", _labelContract);
  archive.Field("_releaseTime", _releaseTime);
  archive.Field("_itemId", _itemId);
}

}  // namespace gameplay
