#pragma once
// Screen-element rectangles: anchors, anchored position, size and pivot, laid out
// against the parent's rectangle up to the element's canvas.
//
// Layout model (kept simple on purpose):
// - Every element lives in the 2D space of its root canvas, in canvas units (see
//   Canvas.h). An element's rectangle is computed from its parent's: anchor corners =
//   parent.min + anchor * parent.size; size = (anchorMax - anchorMin) * parent.size +
//   sizeDelta; the pivot point = lerp(anchor corners, pivot) + anchoredPosition; and
//   min = pivot point - pivot * size.
// - The scene objects' Transforms are not read under a canvas (no local offsets,
//   rotation or scale of elements): the hierarchy and these fields decide the rect.
// - An object without a RectTransform takes its parent's rectangle whole; the root
//   canvas's rectangle is the screen for screen-space canvases, and for world-space
//   ones its own RectTransform laid out against a zero rectangle at the canvas origin.
//   Objects under no canvas are laid out against the screen.
// - Screen rectangles: screen-space canvases scale canvas units by their scale
//   factor; world-space canvases project the rectangle's corners through their event
//   camera and give the bounding box (empty without a camera).
#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/ScreenChanges.h"

namespace engine::ui {

class Canvas;

struct Rect {
  Vector2 min{0.0f};
  Vector2 size{0.0f};

  Vector2 Max() const { return min + size; }
  Vector2 Center() const { return min + size * 0.5f; }
  float Width() const { return size.x; }
  float Height() const { return size.y; }
  // Edges included.
  bool Contains(const Vector2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  // The common part; a zero-size rect at the nearer corner when they do not meet.
  Rect Intersect(const Rect& other) const;
  bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
 public:
  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vector2& v) { Change(anchorMin_, v); }
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vector2& v) { Change(anchorMax_, v); }
  void SetAnchors(const Vector2& min, const Vector2& max) {
    Change(anchorMin_, min);
    Change(anchorMax_, max);
  }
  Vector2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(const Vector2& v) { Change(anchoredPosition_, v); }
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vector2& v) { Change(sizeDelta_, v); }
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(const Vector2& v) { Change(pivot_, v); }

  // The rectangle in its root canvas's units.
  Rect GetCanvasRect() const;
  // The rectangle relative to its own pivot point (min = -pivot * size).
  Rect GetLocalRect() const;
  // The rectangle in screen pixels (see the header).
  Rect GetScreenRect() const;
  // The screen point in this rectangle's local space (relative to its pivot point,
  // canvas units); empty when the point does not map onto the canvas plane (a
  // world-space canvas without a camera, seen edge-on, or behind the camera).
  std::optional<Vector2> ScreenPointToLocalPoint(const Vector2& screenPoint) const;
  bool ContainsScreenPoint(const Vector2& screenPoint) const;
  // The canvas that lays this element out: the nearest root canvas above it (or on
  // its own object), or null.
  Canvas* GetRootCanvas() const;

  // The canvas rectangle of any object (see the header's layout model).
  static Rect CanvasRectOf(const GameObject& object);

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override { ScreenChanges::Note(); }
  void OnDisable() override { ScreenChanges::Note(); }

 private:
  // Only a real change counts as a screen change: a joystick set to where it is does
  // not make the next cast run again.
  static void Change(Vector2& field, const Vector2& value) {
    if (field == value) return;
    field = value;
    ScreenChanges::Note();
  }

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0.0f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  Vector2 pivot_{0.5f, 0.5f};

};

// The rectangle of `rt` against the parent rectangle `parent`.
Rect LayOut(const RectTransform& rt, const Rect& parent);

}  // namespace engine::ui
