/*
 * Makes the screen classes and some of their methods reachable by name from data. The strings act
 * as a contract with that data: class names serve as keys in the screen configuration, and method
 * names are what authored calls refer to. It has to run before such data is read, because UiConfig
 * discards entries whose class name is not registered yet.
 */
#include "presentation/screens/RegisterScreensTypes.h"

#include "engine/di/RegisterClass.h"
#include "engine/events/InspectorEvent.h"
#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "presentation/screens/AbstractScreen.h"
#include "presentation/screens/Button.h"
#include "presentation/screens/ISelectable.h"
#include "presentation/screens/LoadingScreen.h"
#include "presentation/screens/NextLevelScreen.h"
#include "presentation/screens/SelectablesHandler.h"
#include "presentation/screens/UiConfig.h"
#include "presentation/screens/UiContainer.h"
#include "presentation/screens/UiElement.h"
#include "presentation/screens/UiManager.h"
#include "presentation/screens/UiManagerInstaller.h"

namespace presentation {

void RegisterScreensTypes() {
  using engine::InspectorEvent;
  using engine::RegisterClass;
  using engine::TypeRegistry;

  // An interface with pure virtual methods cannot be instantiated, so it gets a name only.
  TypeRegistry::RegisterName<ISelectable>("Implementations.Presentation.ISelectable, Presentation");
  TypeRegistry::RegisterName<UiManager>("Implementations.Presentation.UiManager, Presentation");
  RegisterClass<UiConfig>("Implementations.Presentation.UiConfig, Presentation");
  RegisterClass<UiContainer>("Implementations.Presentation.UiContainer, Presentation");
  RegisterClass<UiElement>("Implementations.Presentation.UiElement, Presentation");
  RegisterClass<UiManagerInstaller>("Implementations.Presentation.UiManagerInstaller, Presentation");
  RegisterClass<AbstractScreen>("Implementations.Presentation.AbstractScreen, Presentation");
  RegisterClass<LoadingScreen>("Implementations.Presentation.LoadingScreen, Presentation");
  // This exact string is the key of the screen's contract in UiConfig data. If the two differ, the
  // contract is dropped on reading and FindContract returns an empty reference for the class.
  RegisterClass<NextLevelScreen>("Implementations.Presentation.NextLevelScreen, Presentation");
  RegisterClass<Button>("Implementations.Presentation.Button, Presentation");
  RegisterClass<SelectablesHandler>("Implementations.Presentation.SelectablesHandler, Presentation");

  // UiConfig types its contracts on UiElement whatever the element's class, so NextLevelScreen
  // needs no line of its own here. A contract typed on LoadingScreen itself is a separate template
  // instance and does.
  fundamentals::RegisterInstantiateContracts<UiElement>();
  fundamentals::RegisterInstantiateContracts<LoadingScreen>();

  // For calls authored in data (animation ends, controls).
  InspectorEvent::RegisterMethod<&UiElement::Release>("Release");
  // Display and Hide are virtual, and a call through a member pointer still dispatches virtually,
  // so a subclass's override runs.
  InspectorEvent::RegisterMethod<&AbstractScreen::Display>("Display");
  InspectorEvent::RegisterMethod<&AbstractScreen::Hide>("Hide");
  // Clip events look up this method and the next by name; with a name changed, the end of an
  // animation would no longer raise OnDisplay or OnHide.
  InspectorEvent::RegisterMethod<&AbstractScreen::OnDisplayAnimationEnded>("OnDisplayAnimationEnded");
  InspectorEvent::RegisterMethod<&AbstractScreen::OnHideAnimationEnded>("OnHideAnimationEnded");
  InspectorEvent::RegisterMethod<&LoadingScreen::ResetFill>("ResetFill");
  InspectorEvent::RegisterMethod<&NextLevelScreen::HandleButtonClick>("HandleButtonClick");
  InspectorEvent::RegisterMethod<&Button::Select>("Select");
  InspectorEvent::RegisterMethod<&Button::Deselect>("Deselect");
}

}  // namespace presentation
