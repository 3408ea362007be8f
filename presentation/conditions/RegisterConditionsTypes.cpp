/*
 * Enters the condition classes and the conditional implementor in the type registry. Condition and
 * CompositeCondition get only a full name through RegisterName, while the classes below them go
 * through Add with a short name.
 */
#include "presentation/conditions/RegisterConditionsTypes.h"

#include "engine/serialization/TypeRegistry.h"
#include "presentation/RegisterClass.h"
#include "presentation/conditions/CoditionalBehaviourImplementor.h"
#include "presentation/conditions/Condition.h"
#include "presentation/conditions/ObjectDiscoveredCondition.h"

namespace presentation {

void RegisterConditionsTypes() {
  engine::TypeRegistry::RegisterName<Condition>("Implementations.Presentation.Condition, Presentation");
  engine::TypeRegistry::RegisterName<CompositeCondition>(
      "Implementations.Presentation.CompositeCondition, Presentation");
  Add<AndCondition>("AndCondition");
  Add<OrCondition>("OrCondition");
  Add<TrueCondition>("TrueCondition");
  Add<QuestCompletedCondition>("QuestCompletedCondition");
  Add<ObjectDiscoveredCondition>("ObjectDiscoveredCondition");
  Add<BehaviourVariant>("BehaviourVariant");
  // The string follows the spelling of the class; changing it changes the name the type is
  // registered under.
  Add<CoditionalBehaviourImplementor>("CoditionalBehaviourImplementor");
}

}  // namespace presentation
