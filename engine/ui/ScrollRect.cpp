/*
 * Moves a content rectangle behind a view rectangle by changing the content's anchored position,
 * either from a normalized position or from a drag. Both rectangles are compared in canvas units,
 * and pointer positions are converted to those units first. A drag works from the pointer and
 * content positions saved at its beginning, then goes through Clamp before listeners hear of it.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

Rect ScrollRect::ViewRect() const {
  if (const RectTransform* viewport = viewport_.Get()) return viewport->GetCanvasRect();
  return RectTransform::CanvasRectOf(GetGameObject());
}

Vector2 ScrollRect::NormalizedPosition() const {
  const RectTransform* content = content_.Get();
  if (!content) return Vector2(0.0f);
  Rect view = ViewRect();
  Rect rect = content->GetCanvasRect();
  Vector2 hidden = rect.size - view.size;
  Vector2 out{0.0f};
  // Hidden is the length that does not fit in the view. With view min 0 and size 100, and content
  // min -50 and size 300, hidden is 200 and the position is 50 / 200 = 0.25. The test also
  // prevents a division by zero.
  for (int axis = 0; axis < 2; ++axis)
    if (hidden[axis] > 0) out[axis] = (view.min[axis] - rect.min[axis]) / hidden[axis];
  return out;
}

void ScrollRect::SetNormalizedPosition(const Vector2& position) {
  RectTransform* content = content_.Get();
  if (!content) return;
  Rect view = ViewRect();
  Rect rect = content->GetCanvasRect();
  Vector2 hidden = rect.size - view.size;
  Vector2 shift{0.0f};
  for (int axis = 0; axis < 2; ++axis)
    if (hidden[axis] > 0) {
      // The inverse of NormalizedPosition: 0.25 with 200 hidden and view min 0 puts the content's
      // min at -50.
      float target = view.min[axis] - math::Clamp01(position[axis]) * hidden[axis];
      shift[axis] = target - rect.min[axis];
    }
  // Layout adds the anchored position to the pivot point and leaves the size alone, so the
  // rectangle's min moves by exactly this shift.
  content->SetAnchoredPosition(content->AnchoredPosition() + shift);
  onValueChanged.Raise(NormalizedPosition());
}

std::optional<Vector2> ScrollRect::PointerInView(const Vector2& screen) const {
  const Canvas* canvas = nullptr;
  if (const RectTransform* content = content_.Get()) canvas = content->GetRootCanvas();
  if (!canvas) return screen;
  return canvas->ScreenToCanvasPoint(screen);
}

// Pulls back only an axis whose position is outside 0..1. With view min 0, content min 30 and 200
// hidden, the position is -0.15, the target is 0 and the shift is -30.
void ScrollRect::Clamp() {
  Vector2 n = NormalizedPosition();
  RectTransform* content = content_.Get();
  if (!content) return;
  Rect view = ViewRect();
  Rect rect = content->GetCanvasRect();
  Vector2 hidden = rect.size - view.size;
  Vector2 shift{0.0f};
  for (int axis = 0; axis < 2; ++axis)
    if (hidden[axis] > 0 && (n[axis] < 0 || n[axis] > 1)) {
      float target = view.min[axis] - math::Clamp01(n[axis]) * hidden[axis];
      shift[axis] = target - rect.min[axis];
    }
  content->SetAnchoredPosition(content->AnchoredPosition() + shift);
}

void ScrollRect::HandleBeginDrag(PointerEventData& data) {
  RectTransform* content = content_.Get();
  std::optional<Vector2> start = PointerInView(data.position);
  if (!content || !start) return;
  dragging_ = true;
  pointerStart_ = *start;
  contentStart_ = content->AnchoredPosition();
}

void ScrollRect::HandleDrag(PointerEventData& data) {
  RectTransform* content = content_.Get();
  if (!dragging_ || !content) return;
  std::optional<Vector2> now = PointerInView(data.position);
  if (!now) return;
  // Measured from the start of the drag and not from the last event, so clamping adds up no error:
  // a pointer that went 80 units past the limit must come back 80 before the content moves again.
  Vector2 offset = *now - pointerStart_;
  Vector2 hidden = content->GetCanvasRect().size - ViewRect().size;
  Vector2 next = contentStart_;
  // An axis only moves when enabled and when the content is larger than the view.
  if (horizontal_ && hidden.x > 0) next.x += offset.x;
  if (vertical_ && hidden.y > 0) next.y += offset.y;
  content->SetAnchoredPosition(next);
  // Must come before the event, so that listeners get the clamped position.
  Clamp();
  onValueChanged.Raise(NormalizedPosition());
}

void ScrollRect::HandleEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("content", content_);
  archive.Field("viewport", viewport_);
  archive.Field("horizontal", horizontal_);
  archive.Field("vertical", vertical_);
}

}  // namespace engine::ui
