#pragma once
// Makes the player's arrow follow the object markers: whenever a marker is set, the
// arrow is re-aimed at the newest one, and when that marker goes the arrow goes too.
//
// Promises:
// - Construct preloads one arrow (obtained on its own transform and reset at once), so
//   that one waits in its pool before it is first needed.
// - While enabled it listens to the manager's OnDestinationSet; arrows are ignored.
//   Each marker is taken over in turn once no other take-over runs (at the earliest on
//   the next frame): the arrow of the marker followed before is reset, a pending
//   handling of that marker's reset is cancelled, and a new arrow is asked for on the
//   new marker's target. The newest marker wins.
// - When the followed marker is reset, the arrow is reset (once no take-over runs);
//   it does not fall back to an older marker still shown.
// - The take-over flag is cleared on every path: completion, failure, and the routine
//   ending with the object's deactivation.
#include <memory>
#include <optional>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "units/destinations/DestinationPointer.h"
#include "units/destinations/DestinationsManager.h"

namespace units {

class PlayerDestinationPointerController : public engine::Component {
 public:
  void Construct(std::shared_ptr<DestinationsManager> destinationsManager);

  void HandleDestinationSetting(DestinationPointer* pointer);
  void HandleDestinationReset(DestinationPointer* pointer);

  PlayerDirectionPointer* PlayerPointer() const { return _playerPointer.Get(); }
  DestinationPointer* LastPointer() const { return _lastPointer.Get(); }
  bool IsHandlingDestination() const { return _handlingDestination; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task<void> TakeOver(engine::Ref<DestinationPointer> pointer);
  engine::Task<void> Lose(engine::Ref<DestinationPointer> pointer, engine::CancellationToken token);
  static engine::Task<void> Preload(std::shared_ptr<DestinationsManager> manager, engine::Ref<engine::Transform> at);

  std::shared_ptr<DestinationsManager> _destinationsManager;
  engine::Ref<PlayerDirectionPointer> _playerPointer;
  engine::Ref<DestinationPointer> _lastPointer;
  bool _handlingDestination = false;
  std::optional<engine::CancellationTokenSource> _resetPointerTokenSource;
  engine::Ref<DestinationsManager> _subscribed;
};

}  // namespace units
