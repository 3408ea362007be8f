#pragma once
// The elevator's state reactions and the floor reaction that lifts its top stop.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "gameplay/discovering/DiscoverableObject.h"

namespace gameplay {

// On the elevator, while enabled and active: an added MovingEffectAttribute (under
// EffectsTag) performs `_movingBehaviour`; its removal performs
// `_reachedBottomBehaviour` when the handler stands within 0.1 of `_bottomPoint`, else
// `_reachedTopBehaviour`. Each performance interrupts the one before. Its behaviours
// are not injected.
class ElevatorHandleMovingAttribute : public fundamentals::AttributeHandler, public virtual fundamentals::IImplementor {
 public:
  static constexpr float kBottomTolerance = 0.1f;

  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  const std::shared_ptr<fundamentals::IBehaviour>& LastBehaviour() const { return _lastBehaviour; }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Transform> _bottomPoint;
  std::shared_ptr<fundamentals::IBehaviour> _reachedTopBehaviour;
  std::shared_ptr<fundamentals::IBehaviour> _reachedBottomBehaviour;
  std::shared_ptr<fundamentals::IBehaviour> _movingBehaviour;
  engine::OrderedMap<std::string, engine::Ref<engine::Object>> _objects;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HandleAttributeRemoved(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void PerformBehaviour(const std::shared_ptr<fundamentals::IBehaviour>& behaviour);

  std::shared_ptr<fundamentals::IBehaviour> _lastBehaviour;
  engine::Ref<fundamentals::IAttributable> _subscribed;
};

// Lifts the elevator's top stop to a built floor: the end transform keeps its x and
// z and takes the height of the floor's PointsTag TopPointAttribute transform plus
// the offset's height. Interrupt does nothing.
class AppendElevatorToFloor : public fundamentals::IBehaviour {
 public:
  void Interrupt(fundamentals::IImplementor&) override {}
  void Perform(fundamentals::IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<DiscoverableObject> _discoverable;
  engine::Ref<engine::Transform> _elevatorEndTransform;
  engine::Vector3 _positionOffset{0.0f};
};

}  // namespace gameplay
