#pragma once
// Scroll view helpers.
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace fundamentals::ScrollRectExtensions {

// The content position that brings `child` into the scroll view's viewport: lays the
// interface out at once, then returns -(viewport local position + child local
// position), each the rectangle's pivot point relative to its parent's.
engine::Vector2 GetSnapToPositionToBringChildIntoView(engine::ui::ScrollRect& scrollView,
                                                      engine::ui::RectTransform& child);

// A rectangle's pivot point relative to its parent's pivot point, in canvas units.
engine::Vector2 LocalPosition(const engine::ui::RectTransform& rect);

}  // namespace fundamentals::ScrollRectExtensions
