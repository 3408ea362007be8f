/*
 * Ties the quest classes to the strings by which the type registry finds them. Data that names a
 * type holds the same string, so changing one here breaks that data.
 */
#include "presentation/quests/RegisterQuestsTypes.h"

#include "engine/serialization/TypeRegistry.h"
#include "presentation/RegisterClass.h"
#include "presentation/quests/ConditionAttributes.h"
#include "presentation/quests/Quest.h"
#include "presentation/quests/QuestData.h"
#include "presentation/quests/QuestsManager.h"

namespace presentation {

void RegisterQuestsTypes() {
  Add<QuestData>("QuestData");
  Add<QuestsConfig>("QuestsConfig");
  Add<ConditionAttribute>("ConditionAttribute");
  Add<ActivateConditionAttribute>("ActivateConditionAttribute");
  Add<CompleteConditionAttribute>("CompleteConditionAttribute");
  Add<Quest>("Quest");
  // Only named here: the container builds the manager, through QuestsManagerInstaller.
  engine::TypeRegistry::RegisterName<QuestsManager>("Implementations.Presentation.QuestsManager, Presentation");
  Add<QuestsManagerInstaller>("QuestsManagerInstaller");
}

}  // namespace presentation
