/*
 * Runs the gameplay registration first and then that of each presentation group, so one call
 * covers both layers. It keeps no flag of its own: a repeated call reaches each function again. A
 * new group needs its own line here.
 */
#include "presentation/RegisterTypes.h"

#include "gameplay/RegisterTypes.h"
#include "presentation/audio/RegisterAudioTypes.h"
#include "presentation/conditions/RegisterConditionsTypes.h"
#include "presentation/customizations/RegisterCustomizationsTypes.h"
#include "presentation/quests/RegisterQuestsTypes.h"
#include "presentation/screens/RegisterScreensTypes.h"
#include "presentation/tutorial/RegisterTutorialTypes.h"
#include "presentation/ui/RegisterUiTypes.h"
#include "presentation/views/RegisterViewsTypes.h"
#include "presentation/world/RegisterWorldTypes.h"

namespace presentation {

void RegisterTypes() {
  gameplay::RegisterTypes();
  RegisterScreensTypes();
  RegisterConditionsTypes();
  RegisterQuestsTypes();
  RegisterViewsTypes();
  RegisterAudioTypes();
  RegisterUiTypes();
  RegisterWorldTypes();
  RegisterTutorialTypes();
  RegisterCustomizationsTypes();
}

}  // namespace presentation
