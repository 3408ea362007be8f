/*
 * Lays out the rectangles of screen elements and converts points between screen pixels, canvas
 * units and world space. Rectangles are not cached: each request recurses up the parents to the
 * root canvas, whose render mode decides between plain scaling and a camera ray. Enabled canvases
 * register in one shared list, from which the roots are picked on request.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine::ui {
namespace {

std::vector<Ref<Canvas>>& EnabledCanvases() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}

GameObject* ParentObject(const GameObject& o) {
  Transform* parent = o.GetTransform().Parent();
  return parent ? &parent->GetGameObject() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Rect

Rect Rect::Intersect(const Rect& other) const {
  // Disjoint rectangles give size zero, not a negative one: spans 0..2 and 5..8 yield lo 5, hi 2,
  // size 0.
  Vector2 lo = glm::max(min, other.min);
  Vector2 hi = glm::min(Max(), other.Max());
  return {lo, glm::max(hi - lo, Vector2(0.0f))};
}

// ---------------------------------------------------------------- RectTransform

Rect LayOut(const RectTransform& rt, const Rect& parent) {
  // On one axis, with a parent from 0 to 200, both anchors and pivot 0.5, position 10 and size
  // delta 40, the pivot lands at 110 and the rectangle runs from 90 to 130. With anchors 0 and 1
  // the size follows the parent, and a delta of -20 gives 180.
  Vector2 cornerMin = parent.min + rt.AnchorMin() * parent.size;
  Vector2 cornerMax = parent.min + rt.AnchorMax() * parent.size;
  Vector2 size = (rt.AnchorMax() - rt.AnchorMin()) * parent.size + rt.SizeDelta();
  Vector2 pivotPoint = cornerMin + (cornerMax - cornerMin) * rt.Pivot() + rt.AnchoredPosition();
  return {pivotPoint - rt.Pivot() * size, size};
}

Rect RectTransform::CanvasRectOf(const GameObject& object) {
  const auto* rt = object.GetComponent<RectTransform>();
  // A root canvas ends the recursion; a nested one falls through and is laid out like any other
  // element. In screen space the root's own RectTransform is ignored: 1920 pixels at factor 2 are
  // 960 units.
  if (const auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
    if (canvas->GetRenderMode() != RenderMode::WorldSpace) return {Vector2(0.0f), Screen::Size() / canvas->ScaleFactor()};
    return rt ? LayOut(*rt, Rect{}) : Rect{};
  }
  const GameObject* parent = ParentObject(object);
  Rect parentRect = parent ? CanvasRectOf(*parent) : Rect{Vector2(0.0f), Screen::Size()};
  // An object without a RectTransform passes its parent's rectangle on unchanged.
  return rt ? LayOut(*rt, parentRect) : parentRect;
}

Rect RectTransform::GetCanvasRect() const { return CanvasRectOf(GetGameObject()); }

Rect RectTransform::GetLocalRect() const {
  Rect r = GetCanvasRect();
  // The origin is the pivot: a size of 40 with pivot 0.5 starts at -20.
  return {-pivot_ * r.size, r.size};
}

Rect RectTransform::GetScreenRect() const {
  Rect r = GetCanvasRect();
  const Canvas* canvas = GetRootCanvas();
  if (!canvas) return r;
  if (canvas->GetRenderMode() != RenderMode::WorldSpace)
    return {r.min * canvas->ScaleFactor(), r.size * canvas->ScaleFactor()};
  // A world-space rectangle may appear tilted on screen, so the result is the axis-aligned box
  // around its four projected corners. If one corner can't be projected, the whole result is a
  // default Rect.
  Vector2 corners[4] = {r.min, {r.min.x, r.Max().y}, r.Max(), {r.Max().x, r.min.y}};
  Vector2 lo{0.0f}, hi{0.0f};
  for (int i = 0; i < 4; ++i) {
    auto p = canvas->CanvasToScreenPoint(corners[i]);
    if (!p) return {};
    lo = i == 0 ? *p : glm::min(lo, *p);
    hi = i == 0 ? *p : glm::max(hi, *p);
  }
  return {lo, hi - lo};
}

std::optional<Vector2> RectTransform::ScreenPointToLocalPoint(const Vector2& screenPoint) const {
  const Canvas* canvas = GetRootCanvas();
  // Without a canvas the layout is already in screen pixels, so the point is used as it is.
  std::optional<Vector2> p = canvas ? canvas->ScreenToCanvasPoint(screenPoint) : std::optional<Vector2>(screenPoint);
  if (!p) return std::nullopt;
  Rect r = GetCanvasRect();
  return *p - (r.min + pivot_ * r.size);
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
  const Canvas* canvas = GetRootCanvas();
  std::optional<Vector2> p = canvas ? canvas->ScreenToCanvasPoint(screenPoint) : std::optional<Vector2>(screenPoint);
  return p && GetCanvasRect().Contains(*p);
}

Canvas* RectTransform::GetRootCanvas() const {
  Canvas* root = nullptr;
  // Goes on to the top instead of stopping at the first hit, so the outermost canvas wins.
  for (GameObject* o = &GetGameObject(); o; o = ParentObject(*o))
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

void RectTransform::Serialize(Archive& archive) {
  ScreenChanges::Note();
  Component::Serialize(archive);
  archive.Field("anchorMin", anchorMin_);
  archive.Field("anchorMax", anchorMax_);
  archive.Field("anchoredPosition", anchoredPosition_);
  archive.Field("sizeDelta", sizeDelta_);
  archive.Field("pivot", pivot_);
}

// ---------------------------------------------------------------- Canvas

void Canvas::SetScaleFactor(float factor) {
  // The factor is a divisor elsewhere. Written this way round, the test also sends NaN to the
  // minimum.
  scaleFactor_ = factor > 1e-4f ? factor : 1e-4f;
  ScreenChanges::Note();
}

bool Canvas::IsRootCanvas() const {
  for (GameObject* o = ParentObject(GetGameObject()); o; o = ParentObject(*o))
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::RootCanvas() {
  Canvas* root = this;
  for (GameObject* o = ParentObject(GetGameObject()); o; o = ParentObject(*o))
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

Camera* Canvas::EventCamera() const {
  if (renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
  // The result can still be null when there is no main camera, so callers check it.
  if (Camera* camera = worldCamera_.Get()) return camera;
  return Camera::Main();
}

std::optional<Vector2> Canvas::ScreenToCanvasPoint(const Vector2& screenPoint) const {
  if (renderMode_ != RenderMode::WorldSpace) return screenPoint / scaleFactor_;
  const Camera* camera = EventCamera();
  if (!camera) return std::nullopt;
  Ray ray = camera->ScreenPointToRay(screenPoint);
  const Transform& t = GetTransform();
  Vector3 normal = t.Forward();
  // Intersects the ray with the canvas plane. A denominator near zero means the ray runs along the
  // plane; a negative distance means the plane lies behind the ray's origin. A ray from z = -10
  // straight at a plane at z = 0 gives distance 10.
  float denominator = math::Dot(ray.direction, normal);
  if (std::fabs(denominator) < 1e-6f) return std::nullopt;
  float distance = math::Dot(t.Position() - ray.origin, normal) / denominator;
  if (distance < 0) return std::nullopt;
  Vector3 local = t.InverseTransformPoint(ray.GetPoint(distance));
  return Vector2(local.x, local.y);
}

std::optional<Vector2> Canvas::CanvasToScreenPoint(const Vector2& canvasPoint) const {
  if (renderMode_ != RenderMode::WorldSpace) return canvasPoint * scaleFactor_;
  const Camera* camera = EventCamera();
  if (!camera) return std::nullopt;
  Vector3 screen = camera->WorldToScreenPoint(CanvasToWorldPoint(canvasPoint));
  // Points at or behind the camera have no usable screen position.
  if (screen.z <= 0) return std::nullopt;
  return Vector2(screen.x, screen.y);
}

Vector3 Canvas::CanvasToWorldPoint(const Vector2& canvasPoint) const {
  return GetTransform().TransformPoint(Vector3(canvasPoint, 0.0f));
}

std::vector<Canvas*> Canvas::RootCanvases() {
  auto& canvases = EnabledCanvases();
  // Dead references must go first, as the loop below dereferences each entry. The returned
  // pointers don't own their canvases.
  std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& c : canvases)
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c.Get());
  return out;
}

void Canvas::OnEnable() {
  ScreenChanges::Note();
  auto& canvases = EnabledCanvases();
  // Removing this canvas before adding it keeps it listed once and moves it to the end when
  // enabled again.
  std::erase_if(canvases, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
  canvases.emplace_back(this);
}

void Canvas::OnDisable() {
  ScreenChanges::Note();
  std::erase_if(EnabledCanvases(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

void Canvas::Serialize(Archive& archive) {
  ScreenChanges::Note();
  Component::Serialize(archive);
  archive.Field("renderMode", renderMode_);
  archive.Field("sortingOrder", sortingOrder_);
  archive.Field("worldCamera", worldCamera_);
  archive.Field("scaleFactor", scaleFactor_);
  archive.Field("planeDistance", planeDistance_);
  // Reading writes the field directly, so the value goes through the setter to restore the
  // minimum, for example when the data holds 0.
  if (archive.IsReading()) SetScaleFactor(scaleFactor_);
}

void CanvasGroup::Serialize(Archive& archive) {
  // Noted unconditionally, because reading bypasses the change test in SetBlocksRaycasts.
  ScreenChanges::Note();
  Component::Serialize(archive);
  archive.Field("alpha", alpha_);
  archive.Field("interactable", interactable_);
  archive.Field("blocksRaycasts", blocksRaycasts_);
}

}  // namespace engine::ui
