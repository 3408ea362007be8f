/*
 * Computes the content position that shows a child, from pivot points in canvas space. Layout
 * groups are rebuilt first, because the rectangles read afterwards depend on them. Nothing is
 * scrolled here: the caller applies the result.
 */
#include "fundamentals/utilities/ScrollRectExtensions.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/LayoutGroup.h"

namespace fundamentals::ScrollRectExtensions {
namespace {

engine::Vector2 PivotPoint(const engine::GameObject& object) {
  engine::ui::Rect rect = engine::ui::RectTransform::CanvasRectOf(object);
  const auto* own = object.GetComponent<engine::ui::RectTransform>();
  // An object without a RectTransform counts as pivoted at its centre.
  engine::Vector2 pivot = own ? own->Pivot() : engine::Vector2(0.5f);
  // With min (10, 20), size (100, 40) and pivot (0.5, 0), the point is (60, 20).
  return rect.min + pivot * rect.size;
}

}  // namespace

engine::Vector2 LocalPosition(const engine::ui::RectTransform& rect) {
  const engine::GameObject& object = rect.GetGameObject();
  engine::Vector2 self = PivotPoint(object);
  engine::Transform* parent = object.GetTransform().Parent();
  return parent ? self - PivotPoint(parent->GetGameObject()) : self;
}

engine::Vector2 GetSnapToPositionToBringChildIntoView(engine::ui::ScrollRect& scrollView,
                                                      engine::ui::RectTransform& child) {
  // Layout groups normally lay out after the updates; the answer needs it now.
  for (auto* group : scrollView.GetGameObject().GetComponentsInChildren<engine::ui::LayoutGroup>(true))
    group->Rebuild();
  engine::Vector2 viewport(0.0f);
  if (auto* rect = scrollView.Viewport().Get()) viewport = LocalPosition(*rect);
  engine::Vector2 item = LocalPosition(child);
  // A viewport at (5, -10) and a child at (0, -120) give (-5, 130).
  return {-(viewport.x + item.x), -(viewport.y + item.y)};
}

}  // namespace fundamentals::ScrollRectExtensions
