#pragma once
// While a visitor rides (an EffectsTag DrivingEffectAttribute), its listed handlers
// are deactivated, its listed objects deactivated and its navigation agent disabled;
// when the marker goes they all come back. It reacts to the marker's adding and
// removal while enabled.
#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "fundamentals/behaviours/AbstractHandler.h"

namespace gameplay {

class VisitorDrivingAttributeHandler : public fundamentals::AttributeHandler {
 public:
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::NavMeshAgent> _agent;
  std::vector<engine::Ref<fundamentals::AbstractHandler>> _handlersToDisable;
  std::vector<engine::Ref<engine::GameObject>> _objectsToDisable;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HandleAttributeRemoved(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void Ride(bool riding);

  engine::Ref<fundamentals::IAttributable> _subscribed;
};

}  // namespace gameplay
