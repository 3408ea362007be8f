/*
 * Binds the screen toolkit's classes to fixed type-name strings, and one button method to a name
 * that inspector events can use. The strings are written out by hand, so renaming a C++ class
 * leaves its registered name as it was.
 */
#include "engine/ui/RegisterUiTypes.h"

#include "engine/di/RegisterClass.h"
#include "engine/events/InspectorEvent.h"
#include "engine/serialization/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextLabel.h"

namespace engine {

void RegisterUiTypes() {
  RegisterClass<ui::Canvas>("Engine.UI.Canvas, Engine");
  RegisterClass<ui::CanvasGroup>("Engine.UI.CanvasGroup, Engine");
  RegisterClass<ui::RectMask>("Engine.UI.RectMask, Engine");
  RegisterClass<ui::RectTransform>("Engine.UI.RectTransform, Engine");
  // Graphic is the shared base of Image and TextLabel, so it gets only a name here and no
  // RegisterClass call; LayoutGroup below is handled the same way.
  TypeRegistry::RegisterName<ui::Graphic>("Engine.UI.Graphic, Engine");
  RegisterClass<ui::Image>("Engine.UI.Image, Engine");
  RegisterClass<ui::TextLabel>("Engine.UI.TextLabel, Engine");
  RegisterClass<ui::Button>("Engine.UI.Button, Engine");
  TypeRegistry::RegisterName<ui::LayoutGroup>("Engine.UI.LayoutGroup, Engine");
  RegisterClass<ui::HorizontalLayoutGroup>("Engine.UI.HorizontalLayoutGroup, Engine");
  RegisterClass<ui::VerticalLayoutGroup>("Engine.UI.VerticalLayoutGroup, Engine");
  RegisterClass<ui::GridLayoutGroup>("Engine.UI.GridLayoutGroup, Engine");
  RegisterClass<ui::ScrollRect>("Engine.UI.ScrollRect, Engine");
  RegisterClass<ui::EventSystem>("Engine.UI.EventSystem, Engine");

  // The string is separate from the C++ method name, so a rename of Press must leave it alone.
  InspectorEvent::RegisterMethod<&ui::Button::Press>("Press");
}

}  // namespace engine
