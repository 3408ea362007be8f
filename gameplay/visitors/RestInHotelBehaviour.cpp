/*
 * Runs a visitor's stay and its payment as two coroutines kept in one RoutineSet. Interplay starts
 * Stay, which occupies the floor, waits, frees it and sets _paymentDue; Break starts Pay, which
 * uses up that flag and drops the pickup. A Pay that finds the stay unfinished drops nothing. The
 * visitor, the hotel and the floor are held through Refs across the waits and looked up again
 * afterwards, because they may be gone by then.
 */
#include "gameplay/visitors/RestInHotelBehaviour.h"

#include <exception>

#include "economy/flight/ItemInstance.h"
#include "economy/items/ItemData.h"
#include "economy/rewards/Rewards.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/visitors/VisitorUnit.h"

namespace gameplay {

using engine::Ref;
using engine::Task;
using fundamentals::EffectsTag;
using fundamentals::ParametersTag;
using fundamentals::PointsTag;
using fundamentals::StaticsTag;
using fundamentals::VariablesTag;

namespace {

using fundamentals::ReleaseInstance;

}  // namespace

// Stay uses _occupiedEffectAttribute without a null check, so it is made here and exists even
// before Construct has run.
RestInHotelBehaviour::RestInHotelBehaviour()
    : _tradeContainerContract(std::make_shared<fundamentals::AddressableInstantiateContract<economy::TradeItemContainer>>()),
      _collectableContainerContract(std::make_shared<fundamentals::AddressableInstantiateContract<CollectableItemContainer>>()),
      _effectTag(std::make_shared<EffectsTag>()),
      _occupiedEffectAttribute(std::make_shared<OccupiedEffectAttribute>()) {}

void RestInHotelBehaviour::Construct(std::shared_ptr<economy::ItemsManager> itemsManager,
                                     std::shared_ptr<frame::AssetsManager> assetsManager) {
  _itemsManager = std::move(itemsManager);
  _assetsManager = std::move(assetsManager);
  _effectTag = std::make_shared<EffectsTag>();
  _occupiedEffectAttribute = std::make_shared<OccupiedEffectAttribute>();
  if (!_assetsManager) return;
  // Both contracts are queued ahead of use; Pay asks for the collectable one when a payment falls
  // due.
  if (_tradeContainerContract) _assetsManager->EnqueueContract(frame::ContractRef(_tradeContainerContract));
  if (_collectableContainerContract) _assetsManager->EnqueueContract(frame::ContractRef(_collectableContainerContract));
}

void RestInHotelBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  auto* hotel = dynamic_cast<Hotel*>(&interplayObject);
  VisitorUnit* visitor = _visitor.Get();
  if (!hotel || !visitor || _interactionStarted) return;
  // Only a visitor walking in holds a floor: the queued and the leaving pass through.
  auto floor = visitor->GetAttribute<VariablesTag, FloorAttribute>();
  if (!floor || !floor->Value()) return;
  // Set before the routine starts, so that meeting the trigger again during the stay is turned
  // away by the check above.
  _interactionStarted = true;
  _routines.Start(Stay(Ref<Hotel>(hotel)));
}

Task<void> RestInHotelBehaviour::Stay(Ref<Hotel> hotelRef) {
  VisitorUnit* visitor = _visitor.Get();
  if (!visitor || !hotelRef) {
    _interactionStarted = false;
    co_return;
  }
  auto hotelAttribute = visitor->GetAttribute<VariablesTag, HotelAttribute>();
  auto floorAttribute = visitor->GetAttribute<VariablesTag, FloorAttribute>();
  // Relies on Interplay having checked the floor attribute. The floor is kept in a local, so the
  // one freed after the wait is the one occupied here, even if the attribute has changed in
  // between.
  Ref<DiscoverableObject> floor = floorAttribute->Value();
  auto exit = hotelRef->GetAttribute<PointsTag, ExitPointAttribute>();
  auto destination = visitor->GetAttribute<VariablesTag, units::DestinationPointAttribute>();
  // The target is set before the wait, so the visitor makes for the exit during its rest. Without
  // an exit point or a destination attribute the old target stays.
  if (engine::Transform* point = exit ? exit->Value().Get() : nullptr; point && destination)
    destination->SetValue(point->Position());

  // A draw of 2.5 gives a stay of 12.5 s. The occupied effect gets the same number as the wait
  // below, so the two agree.
  const float length = 10.0f + engine::Random::Range(0.0f, 5.0f);
  _occupiedEffectAttribute->SetValue(length);
  if (DiscoverableObject* occupied = floor.Get())
    occupied->AddAttribute<EffectsTag, OccupiedEffectAttribute>(_effectTag, _occupiedEffectAttribute);

  co_await engine::Seconds(length);

  // The floor is freed before the visitor is tested, so a visitor that vanished during the wait
  // does not leave its floor occupied.
  visitor = _visitor.Get();
  if (DiscoverableObject* occupied = floor.Get())
    occupied->RemoveAttribute<EffectsTag, OccupiedEffectAttribute>(_effectTag, _occupiedEffectAttribute);
  if (!visitor) co_return;
  if (floorAttribute) floorAttribute->SetValue({});
  // LeaveHotel is called while the visitor's HotelAttribute still names the hotel; the attribute
  // is emptied only afterwards.
  if (Hotel* hotel = hotelRef.Get()) hotel->LeaveHotel(*visitor);
  if (hotelAttribute) hotelAttribute->SetValue({});
  // Set before the CompletedEffectAttribute is added, so code that reacts to the attribute finds
  // the payment already due.
  _paymentDue = true;
  visitor->AddAttribute<EffectsTag, CompletedEffectAttribute>();
  _interactionStarted = false;
}

// Each time the visitor leaves a hotel's trigger a new Pay starts, so several may overlap;
// _paymentDue lets one of them through per stay.
void RestInHotelBehaviour::Break(economy::IInterplayObject& interplayObject) {
  if (auto* hotel = dynamic_cast<Hotel*>(&interplayObject)) _routines.Start(Pay(Ref<Hotel>(hotel)));
}

Task<void> RestInHotelBehaviour::Pay(Ref<Hotel> hotelRef) {
  // The stay is tested after this delay, not when the trigger is left: a visitor that leaves it
  // 0.3 s before its stay ends is still paid.
  co_await engine::Seconds(0.5f);
  VisitorUnit* visitor = _visitor.Get();
  if (!visitor || !visitor->ContainAttribute<EffectsTag, CompletedEffectAttribute>() || !_paymentDue) co_return;
  // Cleared before the lookups and the loading below, so a second Pay cannot pass while this one
  // waits. It also means that a payment which fails further down is not tried again.
  _paymentDue = false;
  auto rewardAttribute = visitor->GetAttribute<ParametersTag, economy::RewardAttribute>();
  auto* reward = rewardAttribute ? dynamic_cast<economy::ItemReward*>(rewardAttribute->Value().get()) : nullptr;
  if (!reward) co_return;
  auto* data = _itemsManager ? dynamic_cast<economy::ItemData*>(_itemsManager->GetItemData(reward->ItemDataId()).Get())
                             : nullptr;
  if (!data) {
    engine::Log::Error("Item not found!");
    co_return;
  }
  auto model = data->GetAttribute<StaticsTag, economy::ItemInstanceContractAttribute>();
  if (!model || !model->Contract()) {
    engine::Log::Error("Cannot present item instance!");
    co_return;
  }
  // The reward and the start position are copied before the assets are awaited, since the visitor
  // may be back in its pool, or carry another reward, when they arrive.
  const economy::ItemReward payment = *reward;
  const engine::Vector3 start = visitor->GetTransform().Position();
  // Without a hotel or a reward point the pickup lands where it started.
  engine::Vector3 end = start;
  if (Hotel* hotel = hotelRef.Get())
    if (auto point = hotel->GetAttribute<PointsTag, RewardPointAttribute>(); point && point->Value())
      end = point->Value()->Position();
  if (!_assetsManager || !_collectableContainerContract) co_return;

  Ref<CollectableItemContainer> pickup;
  Ref<economy::ItemInstance> visual;
  try {
    Task<Ref<CollectableItemContainer>> pickupTask =
        _assetsManager->GetAsset<CollectableItemContainer>(frame::ContractRef(_collectableContainerContract));
    pickup = co_await pickupTask;
    if (CollectableItemContainer* placed = pickup.Get()) {
      placed->GetTransform().SetPosition(start);
      placed->GetTransform().SetRotation(engine::math::AngleAxis(engine::Random::Range(0.0f, 360.0f), engine::math::Up));
      Task<Ref<economy::ItemInstance>> visualTask =
          _assetsManager->GetAsset<economy::ItemInstance>(frame::ContractRef(model->Contract()));
      visual = co_await visualTask;
      _assetsManager->EnqueueContract(frame::ContractRef(model->Contract()));
    }
  } catch (const std::exception&) {
    // The asset pipeline has logged it.
  }
  // Reached with one or both missing, also after an exception. Whichever did arrive is given back,
  // so no pickup without a model stays in the scene.
  if (!pickup || !visual) {
    ReleaseInstance(visual);
    ReleaseInstance(pickup);
    co_return;
  }
  // A reward of 10 pays 8 to 12: a factor of 1.13 gives 11.3, so 11. Small rewards hardly vary: 1
  // and 2 always pay exactly that, and 3 pays 2 to 4.
  const int amount = engine::math::RoundToInt(engine::Random::Range(0.8f, 1.2f) * static_cast<float>(payment.Amount()));
  pickup->Initialize(*visual, economy::ItemReward(payment.ItemContainerId(), payment.ItemDataId(), amount));
  pickup->Drop(end);
  // Counted after the drop, so a payment that ended early is not in the hotel's count.
  if (Hotel* hotel = hotelRef.Get()) hotel->CountPaidVisitor();
}

void RestInHotelBehaviour::Serialize(engine::Archive& archive) {
  InterplayBehaviour::Serialize(archive);
  archive.Field("_visitor", _visitor);
  archive.Field("_tradeContainerContract", _tradeContainerContract);
  archive.Field("_collectableContainerContract", _collectableContainerContract);
}

}  // namespace gameplay
