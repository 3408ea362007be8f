/*
 * Registers the UI component classes by name, then the methods that inspector events may call on
 * them. RegisterUiTypes must run before anything looks up these names.
 */
#include "presentation/ui/RegisterUiTypes.h"

#include "engine/events/InspectorEvent.h"
#include "presentation/RegisterClass.h"
#include "presentation/ui/AnimationRelays.h"
#include "presentation/ui/LayoutFitters.h"
#include "presentation/ui/TextMeshProTyper.h"

namespace presentation {

void RegisterUiTypes() {
  using engine::InspectorEvent;
  Add<AnimationBehaviour>("AnimationBehaviour");
  Add<AnimationsController>("AnimationsController");
  Add<GridLayoutSizeFitter>("GridLayoutSizeFitter");
  Add<VerticalLayoutSizeFitter>("VerticalLayoutSizeFitter");
  Add<TextMeshProTyper>("TextMeshProTyper");

  // The strings are the names under which the methods are found, so they have to stay in step with
  // the authored calls that use them.
  InspectorEvent::RegisterMethod<&AnimationsController::SetTrigger>("SetTrigger");
  // SetValue is overloaded, so each cast picks one signature; without it the address would be
  // ambiguous. All three share one name and differ by their second parameter.
  InspectorEvent::RegisterMethod<static_cast<void (AnimationsController::*)(const std::string&, bool)>(
      &AnimationsController::SetValue)>("SetValue");
  InspectorEvent::RegisterMethod<static_cast<void (AnimationsController::*)(const std::string&, int)>(
      &AnimationsController::SetValue)>("SetValue");
  InspectorEvent::RegisterMethod<static_cast<void (AnimationsController::*)(const std::string&, float)>(
      &AnimationsController::SetValue)>("SetValue");
  InspectorEvent::RegisterMethod<&GridLayoutSizeFitter::FitToContent>("FitToContent");
  InspectorEvent::RegisterMethod<&VerticalLayoutSizeFitter::FitToContent>("FitToContent");
  InspectorEvent::RegisterMethod<&TextMeshProTyper::StartTyping>("StartTyping");
  InspectorEvent::RegisterMethod<&TextMeshProTyper::SkipTyping>("SkipTyping");
}

}  // namespace presentation
