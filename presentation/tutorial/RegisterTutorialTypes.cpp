/*
 * Ties the tutorial's C++ types to the string names under which the type registry knows them. Most
 * go through Add with a short name, while a few call RegisterName directly with the full name. The
 * names are plain strings that the compiler does not check against the types, so a swapped pair
 * would still build and bind a name to the wrong class.
 */
#include "presentation/tutorial/RegisterTutorialTypes.h"

#include "engine/events/InspectorEvent.h"
#include "engine/serialization/TypeRegistry.h"
#include "presentation/RegisterClass.h"
#include "presentation/tutorial/StartTutorialController.h"
#include "presentation/tutorial/TutorialAnchors.h"
#include "presentation/tutorial/TutorialConfig.h"
#include "presentation/tutorial/TutorialManager.h"
#include "presentation/tutorial/TutorialStepBehaviours.h"

namespace presentation {

void RegisterTutorialTypes() {
  Add<TutorialSequence>("TutorialSequence");
  Add<TutorialConfig>("TutorialConfig");
  engine::TypeRegistry::RegisterName<TutorialManager>("Implementations.Presentation.TutorialManager, Presentation");
  Add<TutorialManagerInstaller>("TutorialManagerInstaller");
  // The interface behind step behaviours such as TutorialStepSpawnVehicle, entered by its full
  // name.
  engine::TypeRegistry::RegisterName<ITutorialStepBehavior>(
      "Implementations.Presentation.ITutorialStepBehavior, Presentation");

  Add<TutorialStepAnchor>("TutorialStepAnchor");
  Add<TutorialStepAutoAnchor>("TutorialStepAutoAnchor");
  Add<TutorialStepDiscoveringAnchor>("TutorialStepDiscoveringAnchor");
  // The shared base of the two elevator anchors that follow; it does the watching and they choose
  // the marker.
  engine::TypeRegistry::RegisterName<TutorialStepElevatorAnchor>(
      "Implementations.Presentation.TutorialStepElevatorAnchor, Presentation");
  Add<TutorialStepElevatorDisappearAnchor>("TutorialStepElevatorDisappearAnchor");
  Add<TutorialStepElevatorUseAnchor>("TutorialStepElevatorUseAnchor");
  Add<TutorialStepInteractableAnchor>("TutorialStepInteractableAnchor");
  Add<TutorialStepItemReceivingAnchor>("TutorialStepItemReceivingAnchor");
  Add<TutorialStepLevelInitializingAnchor>("TutorialStepLevelInitializingAnchor");
  Add<TutorialStepRoomCompletedAnchor>("TutorialStepRoomCompletedAnchor");
  Add<TutorialStepUnityButtonAnchor>("TutorialStepUnityButtonAnchor");
  Add<TutorialStepUpgradesShowedAnchor>("TutorialStepUpgradesShowedAnchor");
  // Lets an inspector event name Complete by string. The string is independent of the C++
  // identifier, so renaming the method does not change the registered name.
  engine::InspectorEvent::RegisterMethod<&TutorialStepAnchor::Complete>("Complete");

  Add<TutorialStepActivateHandlers>("TutorialStepActivateHandlers");
  Add<TutorialStepDeactivateHandlers>("TutorialStepDeactivateHandlers");
  Add<TutorialStepAddAttribute>("TutorialStepAddAttribute");
  Add<TutorialStepRemoveAttribute>("TutorialStepRemoveAttribute");
  Add<TutorialStepAttributeOverride>("TutorialStepAttributeOverride");
  Add<TutorialStepBehaviour>("TutorialStepBehaviour");
  Add<TutorialStepBehaviourGroup>("TutorialStepBehaviourGroup");
  Add<TutorialStepChangeTimescale>("TutorialStepChangeTimescale");
  Add<TutorialStepDisableComponents>("TutorialStepDisableComponents");
  Add<TutorialStepEnableComponents>("TutorialStepEnableComponents");
  Add<TutorialStepDisableObjects>("TutorialStepDisableObjects");
  Add<TutorialStepEnableObjects>("TutorialStepEnableObjects");
  Add<TutorialStepSetText>("TutorialStepSetText");
  Add<TutorialStepUnityEvent>("TutorialStepUnityEvent");
  // This step and the controller below belong together: the step looks the controller up in the
  // data registry and asks it for the vehicle.
  Add<TutorialStepSpawnVehicle>("TutorialStepSpawnVehicle");
  Add<StartTutorialController>("StartTutorialController");
}

}  // namespace presentation
