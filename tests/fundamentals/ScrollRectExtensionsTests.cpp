/*
 * Checks the scroll content position that brings a child into view, using a canvas, scroll view,
 * viewport, content and item nested in that order. The scroll rect must have its viewport and
 * content assigned before the call.
 */
#include <gtest/gtest.h>

#include "engine/runtime/World.h"
#include "engine/ui/Canvas.h"
#include "fundamentals/utilities/ScrollRectExtensions.h"

using namespace engine;

TEST(ScrollRectExtensionsTest, SnapPositionIsTheNegatedSumOfViewportAndChildLocalPositions) {
  World world;
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  GameObject* view = GameObject::Create("Scroll", &canvas->GetTransform());
  view->AddComponent<ui::RectTransform>();
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  GameObject* viewportObject = GameObject::Create("Viewport", &view->GetTransform());
  auto* viewport = viewportObject->AddComponent<ui::RectTransform>();
  viewport->SetAnchoredPosition({5, -3});
  GameObject* content = GameObject::Create("Content", &viewportObject->GetTransform());
  content->AddComponent<ui::RectTransform>();
  GameObject* item = GameObject::Create("Item", &content->GetTransform());
  auto* child = item->AddComponent<ui::RectTransform>();
  child->SetAnchoredPosition({0, -40});
  scroll->SetViewport(Ref<ui::RectTransform>(viewport));
  scroll->SetContent(Ref<ui::RectTransform>(content->GetComponent<ui::RectTransform>()));

  // With the viewport at (5, -3) and the child at (0, -40), x is -(5 + 0) = -5 and y is -(-3 - 40)
  // = 43.
  Vector2 snap = fundamentals::ScrollRectExtensions::GetSnapToPositionToBringChildIntoView(*scroll, *child);
  EXPECT_FLOAT_EQ(snap.x, -5);
  EXPECT_FLOAT_EQ(snap.y, 43);
}
