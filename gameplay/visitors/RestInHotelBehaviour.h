#pragma once
// A visitor's stay in its floor and its payment, run by the visitor's interplay
// controller when it meets a Hotel's trigger.
//
// Promises:
// - Interplay starts a stay once at a time, and only for a visitor that holds a floor
//   (one queued or on its way out changes nothing): it heads for the hotel's exit
//   point, occupies the floor for 10 to 15 s of scaled time, then frees the floor,
//   leaves the hotel and carries a CompletedEffectAttribute.
// - Break, 0.5 s (scaled) after the visitor left the trigger with its stay over, drops
//   one payment pickup per stay (however often its path leaves the trigger): 0.8 to
//   1.2 times the visitor's copy of the floor's reward, halves to even, landing on the
//   hotel's reward point. A missing item definition or model is logged ("Item not
//   found!", "Cannot present item instance!") and drops nothing.
#include <memory>

#include "economy/flight/TradeItemContainer.h"
#include "economy/interplay/InterplayBehaviour.h"
#include "economy/items/ItemsManager.h"
#include "engine/async/Routines.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/HotelAttributes.h"
#include "gameplay/pickups/CollectableItemContainer.h"

namespace gameplay {

class Hotel;
class VisitorUnit;

class RestInHotelBehaviour : public economy::InterplayBehaviour {
 public:
  RestInHotelBehaviour();

  void Construct(std::shared_ptr<economy::ItemsManager> itemsManager,
                 std::shared_ptr<frame::AssetsManager> assetsManager);
  void Interplay(economy::IInterplayObject& interplayObject) override;
  void Break(economy::IInterplayObject& interplayObject) override;

  bool InteractionStarted() const { return _interactionStarted; }
  void Serialize(engine::Archive& archive) override;

  engine::Ref<VisitorUnit> _visitor;
  std::shared_ptr<fundamentals::AddressableInstantiateContract<economy::TradeItemContainer>> _tradeContainerContract;
  std::shared_ptr<fundamentals::AddressableInstantiateContract<CollectableItemContainer>> _collectableContainerContract;

 private:
  engine::Task<void> Stay(engine::Ref<Hotel> hotel);
  engine::Task<void> Pay(engine::Ref<Hotel> hotel);

  std::shared_ptr<fundamentals::EffectsTag> _effectTag;
  std::shared_ptr<OccupiedEffectAttribute> _occupiedEffectAttribute;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<economy::ItemsManager> _itemsManager;
  bool _interactionStarted = false;
  // Set when a stay ends, cleared by its payment: one payment per stay.
  bool _paymentDue = false;
  engine::RoutineSet _routines;
};

}  // namespace gameplay
