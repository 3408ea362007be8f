#pragma once
// Reactions to discovery and the commands that discover.
#include <memory>
#include <string>
#include <vector>

#include "economy/interplay/InterplayBehaviour.h"
#include "engine/core/Math.h"
#include "engine/di/Resolver.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "gameplay/discovering/DiscoverableObject.h"

namespace gameplay {

// Runs its reactions for the state of its attributable: Construct injects them and
// performs them all (in list order) when the object is built already, otherwise
// interrupts them all; from then on, for the component's whole life, a
// DiscoveredAttribute added under VariablesTag performs them all, while active.
class DiscoverAttributeHandler : public fundamentals::AttributeHandler, public virtual fundamentals::IImplementor {
 public:
  void Construct(engine::di::IObjectResolver& resolver);

  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<fundamentals::IBehaviour>> _discoverReactions;
  engine::OrderedMap<std::string, engine::Ref<engine::Object>> _objectsDictionary;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void PerformAll();

  engine::Ref<fundamentals::IAttributable> _subscribed;
};

class DiscoverBehaviour : public fundamentals::IBehaviour {
 public:
  void Interrupt(fundamentals::IImplementor&) override {}
  void Perform(fundamentals::IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<DiscoverableObject> _discoverable;
};

// Discovers the discoverable object it meets.
class DiscoverObjectBehaviour : public economy::InterplayBehaviour {
 public:
  void Interplay(economy::IInterplayObject& interplayObject) override;
  void Break(economy::IInterplayObject&) override {}
};

// Puts the roof on the discoverable's PointsTag TopPointAttribute transform, plus the
// offset.
class AppendRoofToFloorBehaviour : public fundamentals::IBehaviour {
 public:
  void Interrupt(fundamentals::IImplementor&) override {}
  void Perform(fundamentals::IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<DiscoverableObject> _discoverable;
  engine::Ref<engine::Transform> _roofTransform;
  engine::Vector3 _positionOffset{0.0f};
};

}  // namespace gameplay
