#pragma once

namespace engine {

// Registers the screen toolkit: "Engine.UI.Canvas, Engine", "Engine.UI.CanvasGroup,
// Engine", "Engine.UI.RectMask, Engine", "Engine.UI.RectTransform, Engine",
// "Engine.UI.Graphic, Engine" (by name), "Engine.UI.Image, Engine",
// "Engine.UI.TextLabel, Engine", "Engine.UI.Button, Engine",
// "Engine.UI.HorizontalLayoutGroup, Engine", "Engine.UI.VerticalLayoutGroup, Engine",
// "Engine.UI.GridLayoutGroup, Engine", "Engine.UI.ScrollRect, Engine" and
// "Engine.UI.EventSystem, Engine". Safe to call more than once.
void RegisterUiTypes();

}  // namespace engine
