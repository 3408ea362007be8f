#pragma once
// A scroll view: a content rectangle moved inside a viewport rectangle by dragging,
// with a normalized position: (0, 0) shows the content's bottom-left corner, (1, 1)
// its top-right; on an axis where the content is not larger than the viewport the
// position is 0 and setting it does nothing. Dragging moves the content with the
// pointer on the enabled axes, clamped so that it never leaves a gap. The viewport is
// the scroll view's own rectangle unless one is set. onValueChanged reports the
// normalized position after every change made by a drag or a set.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class ScrollRect final : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  Event<Vector2> onValueChanged;

  Ref<RectTransform> Content() const { return content_; }
  void SetContent(const Ref<RectTransform>& content) { content_ = content; }
  Ref<RectTransform> Viewport() const { return viewport_; }
  void SetViewport(const Ref<RectTransform>& viewport) { viewport_ = viewport; }
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool Vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  bool IsDragging() const { return dragging_; }

  // The viewport's canvas rectangle (its own object's when no viewport is set).
  Rect ViewRect() const;
  Vector2 NormalizedPosition() const;
  // Values are clamped into 0..1.
  void SetNormalizedPosition(const Vector2& position);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

  void HandleBeginDrag(PointerEventData& data) override;
  void HandleDrag(PointerEventData& data) override;
  void HandleEndDrag(PointerEventData& data) override;

  void Serialize(Archive& archive) override;

 private:
  std::optional<Vector2> PointerInView(const Vector2& screen) const;
  void Clamp();

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  bool dragging_ = false;
  Vector2 pointerStart_{0.0f};
  Vector2 contentStart_{0.0f};
};

}  // namespace engine::ui
