#pragma once
// The construction elevator: while its hotel is being built it carries the player
// between the ground and the top of the building. Dwelling in its zone boards the
// cabin and sends it to the other stop; the cabin moves by the elevator's own
// destination handler (seconds per run, MovingEffectAttribute while it moves).
//
// Promises:
// - A dwell while the cabin moves does nothing; otherwise it sends the cabin to the
//   end stop unless it already is there (within 0.1), else to the start, and the
//   object in the zone rides along as a child of the elevator.
// - A rider leaving the zone during a ride outside the cabin box is put back at the
//   nearest point of the box (deactivated, placed, activated); one inside it is left
//   alone. Leaving while the cabin stands lets the rider off.
// - The elevator retires (CompletedEffectAttribute under EffectsTag, then its object
//   deactivated for good) once its hotel is built and the cabin stands at the start
//   without a rider in its box: at once when the hotel is built so, otherwise when the
//   rider steps off there. A hotel already built when the elevator is enabled deactivates it.
// - A rider is let off before the elevator goes inactive, when it is disabled and at
//   LevelUnloadingEvent; being let off puts the rider back into the scene it came
//   from (riding made it part of the level's scene), so it does not go with the level.
#include <memory>

#include "economy/zones/InteractionZone.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

// The cabin box, relative to the elevator's position.
struct ElevatorBounds : engine::Bounds {
  void Serialize(engine::Archive& archive);
};

class Elevator : public fundamentals::AttributableMonoBehaviour {
 public:
  static constexpr float kStopTolerance = 0.1f;

  void Construct(std::shared_ptr<fundamentals::EventsManager> eventsManager);

  void HandleInteractionStarted();
  void HandleInteractionStopped();
  void HandleLevelUnloading(const fundamentals::LevelUnloadingEvent& signal);

  engine::GameObject* Rider() const { return _rider.Get(); }
  bool IsMoving();
  // Whether the destination is the start stop.
  bool HeadsToStart() const;
  bool IsCompleted();

  engine::Ref<economy::InteractionZone> _interactionZone;
  engine::Ref<DiscoverableObject> _hotelDiscoverable;
  engine::Ref<engine::Transform> _startPoint;
  engine::Ref<engine::Transform> _endPoint;
  ElevatorBounds _bounds;

 protected:
  void SerializeMembers(engine::Archive& archive) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void HandleHotelDiscovered(IDiscoverable& hotel);
  bool HotelBuilt() const;
  bool RiderAboard();
  void Board(engine::GameObject& rider);
  void LetRiderOff();
  void Retire();

  std::shared_ptr<units::DestinationPointAttribute> _destinationPointAttribute;
  std::shared_ptr<fundamentals::EventsManager> _eventsManager;
  engine::Ref<economy::InteractionZone> _subscribedZone;
  engine::Ref<DiscoverableObject> _subscribedHotel;
  engine::Ref<engine::GameObject> _rider;
  engine::Ref<engine::Scene> _riderScene;
};

}  // namespace gameplay
