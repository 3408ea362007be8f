/*
 * Turns pointer reports into handler calls on scene objects. OnPointerSample passes a report to
 * ProcessPointer, which casts the position, stores the front hit in that pointer's data and
 * chooses Press, Move or Release by comparing the new pressed state with the stored one. Casts go
 * through a small cache to RaycastScreen, which walks the root canvases with Collect and sorts the
 * hits. The list of enabled systems and the cache are statics shared by all event systems, while
 * press state belongs to one system and is dropped when it is disabled.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/input/InputSystem.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScreenChanges.h"

namespace engine::ui {
namespace {

// Kept in enabling order: OnEnable appends and Current searches from the back. A Ref here can
// outlive its system, so Current drops empty ones before it looks.
std::vector<Ref<EventSystem>>& EnabledSystems() {
  static std::vector<Ref<EventSystem>> systems;
  return systems;
}

// Scene in load order, then sibling indexes from the root down.
std::vector<int> HierarchyKey(const GameObject& object) {
  std::vector<int> key;
  // The walk runs from the object up to its root, so the key is built backwards and reversed at
  // the end. Sibling 1 under root 3 in the first scene is pushed as 1, 3, 0 and becomes {0, 3, 1}.
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) key.push_back(t->GetSiblingIndex());
  int sceneIndex = 0;
  if (World* world = World::TryCurrent()) {
    std::vector<Scene*> scenes = world->Scenes();
    auto it = std::find(scenes.begin(), scenes.end(), object.GetScene());
    sceneIndex = it == scenes.end() ? 0 : static_cast<int>(it - scenes.begin());
  }
  key.push_back(sceneIndex);
  std::reverse(key.begin(), key.end());
  return key;
}

struct CanvasHits {
  Canvas* canvas;
  const Camera* camera;
  Vector2 point;  // canvas units
  int depth = 0;
  std::vector<RaycastResult> results;
};

// Visits the subtree depth first, parent before children. The clip is passed by value, so a mask
// narrows only its own subtree, while hits is shared by the whole walk of one canvas.
void Collect(GameObject& object, const Rect& parentRect, std::optional<Rect> clip, CanvasHits& hits, bool isRoot) {
  if (!object.ActiveInHierarchy()) return;
  // Returning here also skips the children, so a group further down cannot turn hits back on.
  if (auto* group = object.GetComponent<CanvasGroup>(); group && group->IsActiveAndEnabled() && !group->BlocksRaycasts())
    return;
  Rect rect = parentRect;
  if (isRoot) {
    rect = RectTransform::CanvasRectOf(object);
  } else if (auto* rt = object.GetComponent<RectTransform>()) {
    rect = LayOut(*rt, parentRect);
  }
  // Done before the inside test, so a mask clips graphics on its own object too; nested masks
  // intersect.
  if (auto* mask = object.GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled())
    clip = clip ? clip->Intersect(rect) : rect;
  bool inside = rect.Contains(hits.point) && (!clip || clip->Contains(hits.point));
  for (Graphic* g : object.GetComponents<Graphic>()) {
    if (!g->IsActiveAndEnabled() || !g->RaycastTarget()) continue;
    // The number is taken before the point is tested, so depth depends on the hierarchy and not on
    // the point: of graphics 0, 1 and 2 with the second missed, the hits keep 0 and 2.
    int depth = hits.depth++;
    if (!inside) continue;
    RaycastResult r;
    r.gameObject = Ref<GameObject>(&object);
    r.graphic = Ref<Graphic>(g);
    r.canvas = Ref<Canvas>(hits.canvas);
    r.sortingOrder = hits.canvas->SortingOrder();
    r.depth = depth;
    hits.results.push_back(r);
  }
  // Children are visited even when the point misses this rectangle, since they may reach beyond
  // it.
  for (Transform* child : object.GetTransform().Children()) Collect(child->GetGameObject(), rect, clip, hits, false);
}

}  // namespace

Camera* PointerEventData::PressEventCamera() const {
  const Canvas* canvas = pointerPressRaycast.canvas.Get();
  return canvas ? canvas->EventCamera() : nullptr;
}

EventSystem* EventSystem::Current() {
  auto& systems = EnabledSystems();
  std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
  for (auto it = systems.rbegin(); it != systems.rend(); ++it)
    if ((*it)->IsActiveAndEnabled()) return it->Get();
  return nullptr;
}

namespace {

// The last screen ray casts, kept while nothing that decides hits has changed.
struct CachedCast {
  Vector2 position{0.0f};
  std::uint64_t version = 0;
  // Only compared, not dereferenced, so it may outlive the world.
  const World* world = nullptr;
  Vector2 screen{0.0f};
  std::vector<RaycastResult> results;
  bool used = false;
};
constexpr std::size_t kCachedCasts = 4;

std::array<CachedCast, kCachedCasts>& CachedCasts() {
  static std::array<CachedCast, kCachedCasts> casts;
  return casts;
}

// Only overlay canvases hit the same for the same point until a screen change: the
// others look through cameras, which move on their own.
bool AllOverlay(const std::vector<Canvas*>& canvases) {
  for (const Canvas* c : canvases)
    if (c->GetRenderMode() != RenderMode::ScreenSpaceOverlay) return false;
  return true;
}

bool StillAlive(const std::vector<RaycastResult>& results) {
  for (const RaycastResult& r : results)
    if (!r.gameObject || !r.graphic || !r.canvas) return false;
  return true;
}

}  // namespace

const std::vector<RaycastResult>& EventSystem::RaycastScreenCached(const Vector2& screenPosition) {
  auto& casts = CachedCasts();
  // Read before the cast, so a change noted during it makes the stored entry stale.
  const std::uint64_t version = ScreenChanges::Version();
  const World* world = World::TryCurrent();
  const Vector2 screen = Screen::Size();
  static std::size_t nextSlot = 0;
  std::vector<Canvas*> canvases = Canvas::RootCanvases();
  if (AllOverlay(canvases)) {
    for (CachedCast& c : casts)
      if (c.used && c.position == screenPosition && c.version == version && c.world == world && c.screen == screen &&
          StillAlive(c.results))
        return c.results;
  }
  // Slots are overwritten in turn (0, 1, 2, 3, 0), so the oldest cast goes first, even if it was
  // reused lately.
  CachedCast& slot = casts[nextSlot];
  nextSlot = (nextSlot + 1) % kCachedCasts;
  slot = CachedCast{screenPosition, version, world, screen, RaycastScreen(screenPosition), true};
  // A cast through a camera is not kept.
  if (!AllOverlay(canvases)) slot.used = false;
  return slot.results;
}

std::vector<RaycastResult> EventSystem::RaycastScreen(const Vector2& screenPosition) {
  struct Entry {
    std::vector<int> key;
    std::vector<RaycastResult> results;
    int order;
  };
  std::vector<Entry> entries;
  for (Canvas* canvas : Canvas::RootCanvases()) {
    std::optional<Vector2> point = canvas->ScreenToCanvasPoint(screenPosition);
    if (!point) continue;
    const Camera* camera = canvas->EventCamera();
    // A world-space canvas seen from its back is not hit.
    if (canvas->GetRenderMode() == RenderMode::WorldSpace &&
        math::Dot(camera->GetTransform().Forward(), canvas->GetTransform().Forward()) <= 0)
      continue;
    CanvasHits hits{canvas, camera, *point, 0, {}};
    Collect(canvas->GetGameObject(), Rect{}, std::nullopt, hits, true);
    if (hits.results.empty()) continue;
    for (RaycastResult& r : hits.results) r.screenPosition = screenPosition;
    entries.push_back({HierarchyKey(canvas->GetGameObject()), std::move(hits.results), canvas->SortingOrder()});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Keys compare element by element: {0, 2} is in front of {0, 1, 5}, and a longer key is in
    // front of its own prefix, so a canvas nested deeper wins over its ancestor.
    if (a.order != b.order) return a.order > b.order;
    return a.key > b.key;
  });
  std::vector<RaycastResult> out;
  for (Entry& e : entries) {
    // Depths are unique within a canvas, so an unstable sort still gives one fixed order.
    std::sort(e.results.begin(), e.results.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    out.insert(out.end(), e.results.begin(), e.results.end());
  }
  return out;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
  results = RaycastScreenCached(data.position);
}

void EventSystem::ProcessPointer(int pointerId, const Vector2& position, bool pressed) {
  auto [it, added] = pointers_.try_emplace(pointerId);
  if (added) it->second = std::make_shared<PointerEventData>();
  std::shared_ptr<PointerEventData> held = it->second;
  PointerEventData& data = *held;
  if (added) {
    data.pointerId = pointerId;
    data.position = position;
  }
  data.delta = position - data.position;
  data.position = position;
  const std::vector<RaycastResult>& hits = RaycastScreenCached(position);
  // Copied out before any handler runs, because a handler may cast again and overwrite the slot
  // that hits refers to.
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  data.pointerEnter = data.pointerCurrentRaycast.gameObject;

  if (pressed && !data.pressed) {
    Press(data);
  } else if (pressed) {
    Move(data, pixelDragThreshold_);
  } else if (data.pressed) {
    Release(data);
  }
}

void EventSystem::Press(PointerEventData& data) {
  data.pressed = true;
  data.dragging = false;
  data.eligibleForClick = true;
  data.delta = Vector2(0.0f);
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  GameObject* hit = data.pointerCurrentRaycast.gameObject.Get();
  data.rawPointerPress = Ref<GameObject>(hit);
  // A press over nothing leaves hit null; the lookups then return null and no handler is called,
  // but the pointer still counts as pressed until released.
  GameObject* press = FindEventHandler<IPointerDownHandler>(hit);
  if (!press) press = FindEventHandler<IPointerClickHandler>(hit);
  data.pointerPress = Ref<GameObject>(press);
  data.pointerDrag = Ref<GameObject>(FindEventHandler<IDragHandler>(hit));
  ExecuteEvent<IPointerDownHandler>(press, [&data](IPointerDownHandler& h) { h.HandlePointerDown(data); });
}

void EventSystem::Move(PointerEventData& data, int dragThreshold) {
  GameObject* drag = data.pointerDrag.Get();
  if (!drag) return;
  if (!data.dragging) {
    Vector2 travel = data.position - data.pressPosition;
    // With a threshold of 10, a travel of (6, 8) has length 10 and starts the drag; a threshold of
    // 0 starts it on the first sample after the press.
    if (glm::length(travel) < static_cast<float>(dragThreshold)) return;
    data.dragging = true;
    ExecuteEvent<IBeginDragHandler>(drag, [&data](IBeginDragHandler& h) { h.HandleBeginDrag(data); });
    // Both are read again because the begin-drag handler may have destroyed either object or
    // changed the data.
    GameObject* press = data.pointerPress.Get();
    drag = data.pointerDrag.Get();
    if (press && press != drag) {
      ExecuteEvent<IPointerUpHandler>(press, [&data](IPointerUpHandler& h) { h.HandlePointerUp(data); });
      data.eligibleForClick = false;
      // Emptied so that Release sends this object no second pointer up.
      data.pointerPress.Reset();
      data.rawPointerPress.Reset();
    }
  }
  if (GameObject* target = data.pointerDrag.Get())
    ExecuteEvent<IDragHandler>(target, [&data](IDragHandler& h) { h.HandleDrag(data); });
}

void EventSystem::Release(PointerEventData& data) {
  data.pressed = false;
  ExecuteEvent<IPointerUpHandler>(data.pointerPress.Get(), [&data](IPointerUpHandler& h) { h.HandlePointerUp(data); });
  GameObject* press = data.pointerPress.Get();
  // The search starts at the release point, so pressing a button's label and releasing on its
  // background still clicks when both lead up to the same handler.
  GameObject* clickHandler = FindEventHandler<IPointerClickHandler>(data.pointerCurrentRaycast.gameObject.Get());
  if (press && press == clickHandler && data.eligibleForClick)
    ExecuteEvent<IPointerClickHandler>(press, [&data](IPointerClickHandler& h) { h.HandlePointerClick(data); });
  if (data.dragging)
    if (GameObject* drag = data.pointerDrag.Get())
      ExecuteEvent<IEndDragHandler>(drag, [&data](IEndDragHandler& h) { h.HandleEndDrag(data); });
  // Cleared after the handlers, so they still see the drag state of the press that is ending.
  data.dragging = false;
  data.eligibleForClick = false;
  data.pointerPress.Reset();
  data.rawPointerPress.Reset();
  data.pointerDrag.Reset();
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetPointer(pointerId);
  return data && data->pointerCurrentRaycast.IsValid();
}

void EventSystem::OnPointerSample(const input::PointerSample& sample) {
  // Each enabled system subscribes itself, so the others must ignore the sample or it would be
  // delivered more than once.
  if (Current() != this) return;
  ProcessPointer(sample.pointerId, sample.position, sample.pressed);
}

void EventSystem::OnEnable() {
  auto& systems = EnabledSystems();
  // Removing this system before appending avoids duplicates and moves it to the back: with A and B
  // listed, enabling A again gives B, A.
  std::erase_if(systems, [this](const Ref<EventSystem>& s) { return !s || s.Get() == this; });
  systems.emplace_back(this);
  if (auto* event = input::InputSystem::OnPointerEvent()) event->Subscribe<&EventSystem::OnPointerSample>(this);
}

void EventSystem::OnDisable() {
  std::erase_if(EnabledSystems(), [this](const Ref<EventSystem>& s) { return !s || s.Get() == this; });
  if (auto* event = input::InputSystem::OnPointerEvent(false)) event->Unsubscribe<&EventSystem::OnPointerSample>(this);
  // Presses in flight are forgotten: nothing more is delivered for them.
  pointers_.clear();
}

void EventSystem::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("pixelDragThreshold", pixelDragThreshold_);
}

}  // namespace engine::ui
