#pragma once
// The pointer event system of the screen elements: it finds the front-most element
// under a screen point and delivers pointer down, drag (begin, drag, end), up and
// click to the components that handle them.
//
// Hits (RaycastAll): every enabled root canvas whose plane the point reaches; in it,
// every Graphic with raycastTarget on, enabled and active in the hierarchy, whose
// rectangle holds the point (edges included), that no enabled RectMask above it clips
// away and that is under no CanvasGroup with blocksRaycasts off. Front-most first:
// higher canvas sort order, then, for canvases of equal order, the later canvas in
// hierarchy order (scenes in load order, then roots and siblings in order), then,
// inside a canvas, the later element in depth-first hierarchy order (children in
// front of their parent, later siblings in front of earlier ones).
//
// A pointer that has not moved over a screen that has not changed is not cast again
// (RaycastScreenCached; overlay canvases only, as camera canvases move with their
// cameras).
//
// Delivery (one pointer at a time, by pointer id; the current EventSystem takes the
// input system's pointer events, see engine/input/InputSystem.h). A handler may
// disable or destroy the event system or destroy the objects involved: the delivery
// in progress goes on with the same pointer data, skipping what is gone.
// - press: the front-most hit becomes the press target's start; pointer down goes to
//   the first object, from the hit upward through its parents, with an
//   IPointerDownHandler (pointerPress; when none has one, the first with an
//   IPointerClickHandler is the press object without a down call); the first with an
//   IDragHandler becomes pointerDrag.
// - move while pressed: once the pointer has moved pixelDragThreshold (10) pixels from
//   the press position, begin drag goes to pointerDrag, and, when pointerPress is
//   another object, that object gets pointer up and loses its click; every later move
//   is a drag.
// - release: pointer up to pointerPress; click to it when it is also the click
//   handler found upward from the element under the release point and the press is
//   still eligible for a click; end drag to pointerDrag when dragging.
// A call reaches every enabled component of the object that implements the
// interface, in attachment order. Hovering (moves without a press) delivers nothing.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine::input {
struct PointerSample;
}

namespace engine::ui {

class Canvas;
class Graphic;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;
  Vector2 screenPosition{0.0f};
  int sortingOrder = 0;
  int depth = 0;  // depth-first order inside its canvas

  bool IsValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0.0f};       // screen pixels now
  Vector2 delta{0.0f};          // since the previous event of this pointer
  Vector2 pressPosition{0.0f};  // where the press began
  bool pressed = false;
  bool dragging = false;
  bool eligibleForClick = false;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;     // the front-most hit now
  Ref<GameObject> rawPointerPress;  // the front-most hit at the press
  Ref<GameObject> pointerPress;     // the object that took the press
  Ref<GameObject> pointerDrag;      // the object that takes drags

  // The camera of the canvas that was pressed (null for overlay canvases).
  Camera* PressEventCamera() const;
};

class IPointerDownHandler : public virtual Trackable {
 public:
  virtual void HandlePointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler : public virtual Trackable {
 public:
  virtual void HandlePointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler : public virtual Trackable {
 public:
  virtual void HandlePointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler : public virtual Trackable {
 public:
  virtual void HandleBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler : public virtual Trackable {
 public:
  virtual void HandleDrag(PointerEventData& data) = 0;
};
class IEndDragHandler : public virtual Trackable {
 public:
  virtual void HandleEndDrag(PointerEventData& data) = 0;
};

// The first object, from `object` upward, with an enabled component implementing I.
template <class I>
GameObject* FindEventHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->GetGameObject() : nullptr)
    for (I* handler : o->GetComponents<I>())
      if (auto* c = dynamic_cast<Component*>(handler); c && c->IsActiveAndEnabled()) return o;
  return nullptr;
}

// Calls `call(handler)` on every enabled component of `object` implementing I; true
// when there was one. A handler may destroy the object or its components: those gone
// or switched off by then are skipped.
template <class I, class F>
bool ExecuteEvent(GameObject* object, F&& call) {
  if (!object) return false;
  std::vector<std::pair<Ref<Component>, I*>> handlers;
  for (I* handler : object->GetComponents<I>())
    if (auto* c = dynamic_cast<Component*>(handler)) handlers.emplace_back(Ref<Component>(c), handler);
  bool any = false;
  for (auto& [component, handler] : handlers)
    if (Component* c = component.Get(); c && c->IsActiveAndEnabled()) {
      any = true;
      call(*handler);
    }
  return any;
}

class EventSystem final : public Component {
 public:
  static constexpr int kDefaultDragThreshold = 10;

  // The event system enabled last among the enabled ones, or null.
  static EventSystem* Current();

  int PixelDragThreshold() const { return pixelDragThreshold_; }
  void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }

  // The hits at the data's position, front-most first (see the header).
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
  // The same without an event system.
  static std::vector<RaycastResult> RaycastScreen(const Vector2& screenPosition);
  // As RaycastScreen, remembered: while only overlay canvases are up, the hits of a
  // point are cast again only after a screen change (ScreenChanges.h) or when one of
  // them is gone. Valid until the next cast.
  static const std::vector<RaycastResult>& RaycastScreenCached(const Vector2& screenPosition);

  // One pointer report: delivers the events it causes (see the header).
  void ProcessPointer(int pointerId, const Vector2& position, bool pressed);
  // The state of a pointer seen so far, or null.
  const PointerEventData* GetPointer(int pointerId) const;
  // Whether the last report of the pointer was over a screen element.
  bool IsPointerOverGameObject(int pointerId) const;

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnPointerSample(const input::PointerSample& sample);
  // Static: a handler may destroy the system during them.
  static void Press(PointerEventData& data);
  static void Move(PointerEventData& data, int dragThreshold);
  static void Release(PointerEventData& data);

  int pixelDragThreshold_ = kDefaultDragThreshold;
  // Shared with a delivery in progress, which outlives a clear by OnDisable.
  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
};

}  // namespace engine::ui
