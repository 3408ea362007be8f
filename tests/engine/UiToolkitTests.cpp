// The screen toolkit: camera rays, element rectangles, the front-most element under a
// point, pointer event delivery, buttons, layout groups, scroll views and the widgets'
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/runtime/World.h"
#include "engine/scene/Camera.h"
#include "engine/serialization/Archive.h"
#include "engine/serialization/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextLabel.h"

using namespace engine;
using namespace engine::ui;
using engine::input::InputSystem;
using engine::input::TouchPhase;
using Trace = std::vector<std::string>;

namespace {

// The tolerance applies to each component by itself, not to the distance between the points. The
// checks are non-fatal, so one call can report up to three mismatches and the calling test still
// goes on.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// ---------------------------------------------------------------- cameras

TEST(CameraTest, ScreenPointRaysOfAKnownCamera) {
  World world;
  Screen::SetSize(1000, 500);  // aspect 2
  GameObject* rig = GameObject::Create("camera");
  rig->GetTransform().SetPosition({1, 2, 3});
  auto* camera = rig->AddComponent<Camera>();
  // The angle is the full vertical one: at depth 1 the view reaches 1 up and down, and 2 to each
  // side because of the aspect.
  camera->SetFieldOfView(90);  // tan(45) = 1

  Ray centre = camera->ScreenPointToRay(Vector2(500, 250));
  ExpectNear(centre.direction, {0, 0, 1});
  ExpectNear(centre.origin, {1, 2, 3.3f});  // on the near plane
  // The top-right corner: (aspect * tan, tan, 1) normalized.
  ExpectNear(camera->ScreenPointToRay(Vector2(1000, 500)).direction, glm::normalize(Vector3(2, 1, 1)));

  rig->GetTransform().SetEulerAngles({0, 90, 0});  // looks along +x, right is -z
  ExpectNear(camera->ScreenPointToRay(Vector2(500, 250)).direction, {1, 0, 0});
  // The right edge at mid-height is one unit forward (+x) and aspect * tan = 2 units to the right,
  // which is -z after the turn, hence (1, 0, -2).
  ExpectNear(camera->ScreenPointToRay(Vector2(1000, 250)).direction, glm::normalize(Vector3(1, 0, -2)));

  // Seen from the turned camera this point is 7 ahead, 1.5 up and 2 to the right. At depth 7 the
  // view is 14 wide and 7 high to each side of the centre, so it lands near pixel (571.4, 303.6),
  // well inside the screen.
  Vector3 world3 = Vector3(1, 2, 3) + Vector3(7, 1.5f, -2);
  Vector3 screen = camera->WorldToScreenPoint(world3);
  // The z of a screen point is the depth along the view axis in world units, here the 7 along +x,
  // and not the straight distance to the camera.
  EXPECT_NEAR(screen.z, 7, 1e-4f);
  // Going back from the pixel must give the direction of the offset it came from, so the two
  // conversions are held to be inverses of each other.
  ExpectNear(camera->ScreenPointToRay(Vector2(screen)).direction, glm::normalize(Vector3(7, 1.5f, -2)));

  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5);
  Ray flat = camera->ScreenPointToRay(Vector2(0, 500));  // the top-left corner
  ExpectNear(flat.direction, {1, 0, 0});
  // The orthographic size is half the view height: 5 up, and 5 * 2 = 10 to the side. Left is +z
  // for this camera, and the near plane adds 0.3 along +x. The ray keeps the camera's own
  // direction even at a corner; the pixel shifts just its origin.
  ExpectNear(flat.origin, Vector3(1, 2, 3) + Vector3(0.3f, 5, 10));
}

TEST(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  World world;
  auto* plain = GameObject::Create("plain")->AddComponent<Camera>();
  auto* first = GameObject::Create("first")->AddComponent<Camera>();
  auto* second = GameObject::Create("second")->AddComponent<Camera>();
  // Three enabled cameras exist, but without the tag none of them counts as the main one.
  EXPECT_EQ(Camera::Main(), nullptr);
  first->GetGameObject().SetTag("MainCamera");
  second->GetGameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), first);
  // Disabling the component and deactivating the object are checked separately, as each must take
  // a camera out of the choice. The tag stays on both cameras, so the lookup has to judge their
  // present state.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), second);
  second->GetGameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  (void)plain;
}

// ---------------------------------------------------------------- rectangles

TEST(RectTransformTest, AnchorsPivotAndSizeLayOutAgainstTheParent) {
  World world;
  GameObject* root = GameObject::Create("canvas");
  // Dividing by the scale factor gives canvas units, so 540 x 960 stands for a screen of 1080 x
  // 1920. This test does not set that size itself, and the expected values below depend on it.
  root->AddComponent<Canvas>()->SetScaleFactor(2);  // canvas 540 x 960
  struct Case {
    Vector2 anchorMin, anchorMax, position, sizeDelta, pivot;
    Rect expected;
  };
  // Size is the anchor span times the parent size, plus sizeDelta. The minimum is the anchor
  // reference plus the position, minus pivot * size. Row one: 270 - 50 = 220 and 480 - 25 = 455.
  // Row two hangs from the top-left: 960 - 20 - 50 = 890. Row three stretches both ways: 540 - 40
  // = 500 and 960 - 60 = 900, centred. Row four stretches across the bottom edge and keeps its own
  // height of 100.
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f}, {{220, 455}, {100, 50}}},
      {{0, 1}, {0, 1}, {10, -20}, {100, 50}, {0, 1}, {{10, 890}, {100, 50}}},
      {{0, 0}, {1, 1}, {0, 0}, {-40, -60}, {0.5f, 0.5f}, {{20, 30}, {500, 900}}},
      {{0, 0}, {1, 0}, {0, 5}, {0, 100}, {0.5f, 0}, {{0, 5}, {540, 100}}},
  };
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create("element", &root->GetTransform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetAnchoredPosition(c.position);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetPivot(c.pivot);
    EXPECT_EQ(rt->GetCanvasRect(), c.expected);
    Rect screen = rt->GetScreenRect();
    // Screen pixels are canvas units times the scale factor, for the corner as well as the size.
    EXPECT_EQ(screen, (Rect{c.expected.min * 2.0f, c.expected.size * 2.0f}));
    // An object without a RectTransform takes its parent's rectangle.
    GameObject* plain = GameObject::Create("plain", &o->GetTransform());
    EXPECT_EQ(RectTransform::CanvasRectOf(*plain), c.expected);
  }
}

TEST(RectTransformTest, WorldSpaceCanvasMapsScreenPointsThroughItsCamera) {
  World world;
  Screen::SetSize(1000, 1000);
  GameObject* rig = GameObject::Create("camera");
  rig->GetTransform().SetPosition({0, 0, -10});
  auto* camera = rig->AddComponent<Camera>();
  // At distance 10 the half-height seen is 10 world units over 500 pixels, so one world unit on
  // the canvas plane is 50 pixels. The numbers below build on this.
  camera->SetFieldOfView(90);

  GameObject* canvasObject = GameObject::Create("world canvas");
  canvasObject->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 100 units per world unit
  auto* canvas = canvasObject->AddComponent<Canvas>();
  canvas->SetRenderMode(RenderMode::WorldSpace);
  auto* rt = canvasObject->AddComponent<RectTransform>();
  rt->SetSizeDelta({400, 200});  // 4 x 2 world units around the origin

  // A world-space canvas needs a camera to turn a pixel into a point on its plane; until one is
  // set the answer is an empty optional, not a zero point.
  EXPECT_EQ(canvas->ScreenToCanvasPoint({500, 500}), std::nullopt);  // no camera yet
  canvas->SetWorldCamera(Ref<Camera>(camera));
  // 50 pixels right of the centre is 1 world unit, and the scale of 0.01 makes that 100 canvas
  // units.
  auto local = rt->ScreenPointToLocalPoint({550, 500});  // 0.1 of the half-width at depth 10
  ASSERT_TRUE(local.has_value());
  EXPECT_NEAR(local->x, 100, 1e-2f);
  EXPECT_NEAR(local->y, 0, 1e-2f);
  // 4 x 2 world units at 50 pixels each give 200 x 100 pixels around (500, 500), so the left edge
  // is at 400.
  Rect screen = rt->GetScreenRect();
  EXPECT_NEAR(screen.min.x, 400, 1e-2f);
  EXPECT_NEAR(screen.size.x, 200, 1e-2f);
  EXPECT_NEAR(screen.size.y, 100, 1e-2f);
  EXPECT_EQ(EventSystem::RaycastScreen({500, 500}).size(), 0u);  // no graphic
  canvasObject->AddComponent<Image>();
  EXPECT_EQ(EventSystem::RaycastScreen({500, 500}).size(), 1u);
  // The canvas reaches 50 pixels above the centre, up to y = 550, so a point at 580 misses it.
  EXPECT_EQ(EventSystem::RaycastScreen({500, 580}).size(), 0u);
  // The camera still looks straight at the canvas centre from the same distance, so the miss comes
  // from the side it sees: the back of a canvas takes no hits.
  rig->GetTransform().SetPosition({0, 0, 10});
  rig->GetTransform().SetEulerAngles({0, 180, 0});  // from behind
  EXPECT_EQ(EventSystem::RaycastScreen({500, 500}).size(), 0u);
}

// ---------------------------------------------------------------- hits

// Overlay canvases with full-screen or placed panels.
class UiTest : public ::testing::Test {
 protected:
  GameObject* MakeCanvas(const std::string& name, int order = 0) {
    GameObject* o = GameObject::Create(name);
    o->AddComponent<Canvas>()->SetSortingOrder(order);
    return o;
  }
  // A panel with an image; a null `size` fills the parent.
  GameObject* Panel(const std::string& name, GameObject* parent, std::optional<Rect> rect = std::nullopt) {
    // With a rectangle, anchors and pivot all sit at zero, so `min` is the offset from the
    // parent's bottom-left corner and `size` is used unchanged. Without one no RectTransform is
    // added, and the panel takes its parent's rectangle.
    GameObject* o = GameObject::Create(name, &parent->GetTransform());
    if (rect) {
      auto* rt = o->AddComponent<RectTransform>();
      rt->SetAnchors({0, 0}, {0, 0});
      rt->SetPivot({0, 0});
      rt->SetAnchoredPosition(rect->min);
      rt->SetSizeDelta(rect->size);
    }
    o->AddComponent<Image>();
    return o;
  }
  // Keeps the order of the cast, front-most first, so tests can compare the stacking as well as
  // the set of hits.
  std::vector<std::string> HitsAt(Vector2 p) {
    std::vector<std::string> names;
    for (const RaycastResult& r : EventSystem::RaycastScreen(p)) names.push_back(r.gameObject->Name());
    return names;
  }

  // As a member of the base fixture the world exists before the SetUp of a derived fixture runs,
  // which creates objects in it.
  World world;
};

TEST_F(UiTest, FrontMostFirstBySortOrderThenHierarchy) {
  GameObject* back = MakeCanvas("back", 0);
  GameObject* front = MakeCanvas("front", 5);
  GameObject* later = MakeCanvas("later", 0);  // same order as back, later root
  Panel("back.panel", back);
  GameObject* parent = Panel("front.parent", front);
  Panel("front.child", parent);
  Panel("front.sibling", front, Rect{{0, 0}, {100, 100}});
  Panel("later.panel", later);
  // The canvas order decides first, so everything of "front" (5) precedes both canvases of order
  // 0. Between equal orders the later root is in front. Inside a canvas a child covers its parent,
  // and a later sibling covers the whole subtree of an earlier one.
  EXPECT_EQ(HitsAt({50, 50}), (Trace{"front.sibling", "front.child", "front.parent", "later.panel", "back.panel"}));
  EXPECT_EQ(HitsAt({500, 500}), (Trace{"front.child", "front.parent", "later.panel", "back.panel"}));

  // Moving the parent carries its child along, so the child becomes the front-most element
  // although its own place under the parent is unchanged.
  parent->GetTransform().SetSiblingIndex(1);  // now after the sibling
  EXPECT_EQ(HitsAt({50, 50}).front(), "front.child");
  EXPECT_EQ(HitsAt({2000, 50}), Trace{});  // off screen
}

TEST_F(UiTest, OnlyActiveEnabledRaycastTargetsOutsideBlockedGroupsAndMasksAreHit) {
  GameObject* canvas = MakeCanvas("canvas");
  GameObject* off = Panel("off", canvas);
  off->GetComponent<Image>()->SetRaycastTarget(false);
  GameObject* disabled = Panel("disabled", canvas);
  disabled->GetComponent<Image>()->SetEnabled(false);
  Panel("inactive", canvas)->SetActive(false);
  GameObject* grouped = Panel("grouped", canvas);
  Panel("grouped.child", grouped);
  // The group sits on the parent, yet it must take both "grouped" and "grouped.child" out of the
  // cast.
  grouped->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  GameObject* viewport = Panel("viewport", canvas, Rect{{0, 0}, {100, 100}});
  viewport->AddComponent<RectMask>();
  Panel("content", viewport, Rect{{0, 0}, {100, 400}});  // reaches above the viewport
  EXPECT_EQ(HitsAt({50, 50}), (Trace{"content", "viewport"}));
  // The point lies inside the content (400 high) but above the mask of the viewport (100 high).
  // The full-canvas panels made earlier cover it too, so an empty result also shows that each of
  // them is left out.
  EXPECT_EQ(HitsAt({50, 300}), Trace{});

  // Disabling the canvas component is enough to drop its elements, with their objects still
  // active.
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(HitsAt({50, 50}), Trace{});
}

// A remembered cast is cast again after every kind of change that moves what a point
// hits; each change below alters the hits at one of the two points.
TEST_F(UiTest, ARememberedCastFollowsEveryChangeThatMovesTheHits) {
  GameObject* canvas = MakeCanvas("canvas");
  // The points are chosen for these rectangles: (60, 60) starts inside both a and b, (120, 120)
  // inside b alone, and (310, 310) inside c alone.
  GameObject* a = Panel("a", canvas, Rect{{0, 0}, {100, 100}});
  GameObject* b = Panel("b", canvas, Rect{{50, 50}, {100, 100}});
  GameObject* c = Panel("c", canvas, Rect{{300, 300}, {50, 50}});
  auto names = [](const std::vector<RaycastResult>& hits) {
    Trace out;
    // A remembered result may name an object that has since been destroyed. Writing "(gone)" for
    // it makes such a stale hit differ from a fresh cast, and avoids reading the name of a dead
    // object.
    for (const RaycastResult& r : hits) out.push_back(r.gameObject ? r.gameObject->Name() : "(gone)");
    return out;
  };
  const std::vector<Vector2> points = {{60, 60}, {120, 120}, {310, 310}};
  auto expectFresh = [&](const std::string& after) {
    for (const Vector2& p : points)
      EXPECT_EQ(names(EventSystem::RaycastScreenCached(p)), names(EventSystem::RaycastScreen(p))) << "after: " << after;
  };
  // Filled in by the entry that adds the group and used by the entry after it, so those two must
  // stay in this order.
  CanvasGroup* group = nullptr;
  // The changes pile up on one scene, so their order matters. The first moves c to (40, 40), over
  // the point (60, 60). Reparenting b under c without keeping its place then puts it at 40 + 50 =
  // 90, off (60, 60) but still over (120, 120). The mask on c, by then 5 x 5, cuts b off there.
  // With the scale at 4, a spans 400 pixels and reaches all three points.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"a rectangle moved", [&] { c->GetComponent<RectTransform>()->SetAnchoredPosition({40, 40}); }},
      {"a rectangle resized", [&] { c->GetComponent<RectTransform>()->SetSizeDelta({5, 5}); }},
      {"siblings reordered", [&] { b->GetTransform().SetSiblingIndex(0); }},
      {"reparented", [&] { b->GetTransform().SetParent(&c->GetTransform(), false); }},
      {"not a target", [&] { a->GetComponent<Image>()->SetRaycastTarget(false); }},
      {"a target again", [&] { a->GetComponent<Image>()->SetRaycastTarget(true); }},
      {"a graphic disabled", [&] { a->GetComponent<Image>()->SetEnabled(false); }},
      {"a graphic enabled", [&] { a->GetComponent<Image>()->SetEnabled(true); }},
      {"a group blocking casts", [&] { (group = a->AddComponent<CanvasGroup>())->SetBlocksRaycasts(false); }},
      {"the group letting casts in", [&] { group->SetBlocksRaycasts(true); }},
      {"a mask", [&] { c->AddComponent<RectMask>(); }},
      {"the canvas scaled", [&] { canvas->GetComponent<Canvas>()->SetScaleFactor(4); }},
      {"a graphic added", [&] { Panel("d", canvas); }},
      {"the screen resized", [&] { Screen::SetSize(100, 100); }},
      {"an object deactivated", [&] { a->SetActive(false); }},
      {"destroyed", [&] {
         Object::Destroy(canvas);
         // The step lets the requested destruction take place before the hits are compared.
         world.Step();
       }},
  };
  auto allHits = [&] {
    std::vector<Trace> out;
    for (const Vector2& p : points) out.push_back(names(EventSystem::RaycastScreen(p)));
    return out;
  };
  for (const auto& [name, change] : changes) {
    // Besides checking, this fills the cache with the state before the change, so there is
    // something to go stale.
    expectFresh("before " + name);
    std::vector<Trace> before = allHits();
    change();
    // Guards the test itself: if a change left the hits alone, an outdated cache would still agree
    // with a fresh cast and the check after it would prove nothing.
    EXPECT_NE(allHits(), before) << name << " should change what is hit";
    expectFresh(name);
  }
}

// Records the handler calls of one object.
class Handlers final : public Component,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
 public:
  // Not owned, and used without a null check, so a test must set it before the first event
  // arrives.
  Trace* trace = nullptr;
  void HandlePointerDown(PointerEventData&) override { Add("down"); }
  void HandlePointerUp(PointerEventData&) override { Add("up"); }
  void HandlePointerClick(PointerEventData&) override { Add("click"); }
  void HandleBeginDrag(PointerEventData&) override { Add("begin"); }
  // The horizontal delta is cut to a whole number so that the entries can be compared as plain
  // text; the vertical part is not recorded.
  void HandleDrag(PointerEventData& d) override { Add("drag(" + std::to_string(static_cast<int>(d.delta.x)) + ")"); }
  void HandleEndDrag(PointerEventData&) override { Add("end"); }

 private:
  void Add(const std::string& what) { trace->push_back(GetGameObject().Name() + "." + what); }
};

// Handles clicks only (a button-like element).
class Clicks final : public Component, public IPointerClickHandler {
 public:
  Trace* trace = nullptr;
  void HandlePointerClick(PointerEventData&) override { trace->push_back(GetGameObject().Name() + ".click"); }
};

// Handles drags only (a list that scrolls).
class Drags final : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  Trace* trace = nullptr;
  void HandleBeginDrag(PointerEventData&) override { trace->push_back(GetGameObject().Name() + ".begin"); }
  void HandleDrag(PointerEventData& d) override {
    trace->push_back(GetGameObject().Name() + ".drag(" + std::to_string(static_cast<int>(d.delta.x)) + ")");
  }
  void HandleEndDrag(PointerEventData&) override { trace->push_back(GetGameObject().Name() + ".end"); }
};

// Adds an event system and one canvas to the world. Tests feed it touches and compare the calls
// their handlers write to the shared trace.
class EventSystemTest : public UiTest {
 protected:
  void SetUp() override {
    events = GameObject::Create("events")->AddComponent<EventSystem>();
    canvas = MakeCanvas("canvas");
  }
  // Sends one event of touch 1 and steps the world at once, so each phase is handled in an update
  // of its own. The same number is the pointer id to ask the event system for.
  void Touch(TouchPhase phase, Vector2 at) {
    InputSystem::QueueTouch(1, phase, at);
    world.Step();
  }
  // Becomes null when a test destroys the system, which the deliveries test relies on to know
  // whether one is left.
  EventSystem* events = nullptr;
  GameObject* canvas = nullptr;
  Trace trace;
};

TEST_F(EventSystemTest, PressDragAndReleaseGoToThePressedObject) {
  GameObject* a = Panel("a", canvas, Rect{{0, 0}, {100, 100}});
  GameObject* b = Panel("b", canvas, Rect{{200, 0}, {100, 100}});
  a->AddComponent<Handlers>()->trace = &trace;
  b->AddComponent<Handlers>()->trace = &trace;
  Touch(TouchPhase::Began, {50, 50});
  Touch(TouchPhase::Moved, {55, 50});   // under the threshold
  Touch(TouchPhase::Moved, {250, 50});  // onto b
  Touch(TouchPhase::Moved, {260, 50});
  Touch(TouchPhase::Ended, {260, 50});
  // The first drag delta is 250 - 55 = 195, measured from the last position and not from the press
  // at 50, so the small move is not counted in it. Everything goes to a even while the pointer is
  // over b, up comes before end, and the drag leaves no click.
  EXPECT_EQ(trace, (Trace{"a.down", "a.begin", "a.drag(195)", "a.drag(10)", "a.up", "a.end"}));
  // The pointer's data can still be read after the touch has ended. Its last position (260, 50)
  // lies on b, so it also still counts as over an object.
  const PointerEventData* data = events->GetPointer(1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->pressPosition, Vector2(50, 50));
  EXPECT_TRUE(events->IsPointerOverGameObject(1));
}

TEST_F(EventSystemTest, ClickOnlyWhenReleasedOverThePressedObjectAndDragsTakeAwayTheClick) {
  GameObject* button = Panel("button", canvas, Rect{{0, 0}, {100, 100}});
  button->AddComponent<Clicks>()->trace = &trace;
  GameObject* icon = Panel("icon", button, Rect{{10, 10}, {20, 20}});  // a child hit finds the parent
  (void)icon;
  // The press hits the icon and the release hits the bare button. Both lead to the same click
  // handler, so this is a click although the hit objects differ.
  Touch(TouchPhase::Began, {20, 20});
  Touch(TouchPhase::Ended, {60, 60});
  Touch(TouchPhase::Began, {50, 50});
  Touch(TouchPhase::Ended, {150, 50});  // released elsewhere
  EXPECT_EQ(trace, (Trace{"button.click"}));

  // Inside a draggable parent, a drag hands the press over and the click is lost.
  trace.clear();
  GameObject* list = Panel("list", canvas, Rect{{400, 0}, {300, 300}});
  list->AddComponent<Drags>()->trace = &trace;
  GameObject* item = Panel("item", list, Rect{{0, 0}, {100, 100}});
  item->AddComponent<Clicks>()->trace = &trace;
  Touch(TouchPhase::Began, {450, 50});
  Touch(TouchPhase::Ended, {450, 50});
  Touch(TouchPhase::Began, {450, 50});
  // The item handles no drags, so the move of 30 upwards goes to the list around it. The release
  // at (450, 80) is still over the item, so the missing second click is due to the drag and not to
  // the place. The recorded delta is 0 because the move is vertical.
  Touch(TouchPhase::Moved, {450, 80});
  Touch(TouchPhase::Ended, {450, 80});
  EXPECT_EQ(trace, (Trace{"item.click", "list.begin", "list.drag(0)", "list.end"}));
}

// Records its calls as "<name>.<call>" and runs `act` inside the call named `when`.
class Acting final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  Trace* trace = nullptr;
  // Two of these sit on the same object in the test below, so the object's name could not tell
  // their entries apart.
  std::string name, when;
  std::function<void()> act;
  void HandlePointerDown(PointerEventData&) override { Call("down"); }
  void HandlePointerUp(PointerEventData&) override { Call("up"); }
  void HandlePointerClick(PointerEventData&) override { Call("click"); }
  void HandleBeginDrag(PointerEventData&) override { Call("begin"); }
  void HandleDrag(PointerEventData&) override { Call("drag"); }
  void HandleEndDrag(PointerEventData&) override { Call("end"); }

 private:
  void Call(const std::string& what) {
    trace->push_back(name + "." + what);
    // The action is moved out and cleared before it runs, so it runs at most once. The moved-out
    // function lives in a temporary of this call, so it stays valid even if the action destroys
    // this component. For the same reason the entry is recorded first and no member is touched
    // afterwards.
    if (what == when && act) std::exchange(act, nullptr)();
  }
};

// A handler may switch the event system off or destroy the pressed object or the
// system (even at once) in the middle of a delivery: the delivery in progress goes on
// without touching freed state (the sanitizer build checks), what is gone gets nothing
// more, and a disabled system delivers nothing for the presses it had.
TEST_F(EventSystemTest, DeliverySurvivesHandlersThatDisableTheSystemOrDestroyThePressedObject) {
  // Unscoped, so a value converts to the number that the trace message prints.
  enum What { DisableSystem, DestroyPressed, DestroySystem };
  struct Case {
    const char* when;
    What what;
    bool drag;
    Trace expected;
  };
  // Disabling or destroying the system in "up" still brings up and click to both handlers, as the
  // release was already being delivered. Disabling it in "begin" finishes begin and drag, but the
  // later release brings neither up nor end. Destroying the pressed object ends the list at the
  // entry of a that did it, so b does not get even the same call.
  const Case cases[] = {
      {"up", DisableSystem, false, {"a.down", "b.down", "a.up", "b.up", "a.click", "b.click"}},
      {"begin", DisableSystem, true, {"a.down", "b.down", "a.begin", "b.begin", "a.drag", "b.drag"}},
      {"down", DisableSystem, false, {"a.down", "b.down"}},
      {"down", DestroyPressed, false, {"a.down"}},
      {"up", DestroyPressed, false, {"a.down", "b.down", "a.up"}},
      {"begin", DestroyPressed, true, {"a.down", "b.down", "a.begin"}},
      {"up", DestroySystem, false, {"a.down", "b.down", "a.up", "b.up", "a.click", "b.click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.when) + " " + std::to_string(c.what));
    trace.clear();
    // A row that destroys the system leaves no pointer behind, so a row following it needs a new
    // one. The next line undoes a disabling by an earlier row.
    if (!events) events = GameObject::Create("events")->AddComponent<EventSystem>();
    events->SetEnabled(true);
    GameObject* target = Panel("target", canvas, Rect{{0, 0}, {100, 100}});
    // The reference tells after the events whether the object still exists, which the plain
    // pointer `target` could not.
    Ref<GameObject> kept(target);
    auto* a = target->AddComponent<Acting>();
    auto* b = target->AddComponent<Acting>();
    for (auto [handler, name] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
      handler->trace = &trace;
      handler->name = name;
    }
    // The action is given to a alone, the handler added and called first. The entries of b then
    // show what still reaches the remaining handlers after it.
    a->when = c.when;
    a->act = [this, target, what = c.what] {
      if (what == DisableSystem) events->SetEnabled(false);
      if (what == DestroyPressed) Object::DestroyImmediate(target);
      if (what == DestroySystem) {
        Object::DestroyImmediate(&events->GetGameObject());
        // Cleared in the same action, so that neither the checks below nor the next row use a
        // pointer to a destroyed system.
        events = nullptr;
      }
    };
    Touch(TouchPhase::Began, {50, 50});
    if (c.drag) Touch(TouchPhase::Moved, {80, 50});
    // Without a move in between, a release 30 pixels from the press is still a click on the
    // target, so the rows with `drag` false can expect one.
    Touch(TouchPhase::Ended, {80, 50});
    EXPECT_EQ(trace, c.expected);
    if (events) {
      // Disabling the system forgets its pointers, and the events sent afterwards create none.
      // Destroying the pressed object leaves the pointer's own data in place.
      EXPECT_EQ(events->GetPointer(1) == nullptr, c.what == DisableSystem);
    }
    if (kept) Object::DestroyImmediate(kept.Get());
  }
}

TEST_F(EventSystemTest, ButtonRaisesOnClickWhileInteractable) {
  GameObject* o = Panel("button", canvas, Rect{{0, 0}, {100, 100}});
  auto* button = o->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Subscribe([&clicks] { ++clicks; });
  Touch(TouchPhase::Began, {50, 50});
  Touch(TouchPhase::Ended, {50, 50});
  // The full press and release that follows must not raise the event, so the count stays at the 1
  // of the first round.
  button->SetInteractable(false);
  Touch(TouchPhase::Began, {50, 50});
  Touch(TouchPhase::Ended, {50, 50});
  EXPECT_EQ(clicks, 1);

  // Only the current (last enabled) event system delivers.
  button->SetInteractable(true);
  GameObject::Create("second")->AddComponent<EventSystem>();
  EXPECT_NE(EventSystem::Current(), events);
  // Press and release wait in the queue for a single step, so both must be handled in turn;
  // looking at the final button state alone would miss the click.
  InputSystem::QueueMouse({50, 50}, true);
  InputSystem::QueueMouse({50, 50}, false);
  world.Step();
  // One more than before. If both event systems delivered the same click, the count would be 3.
  EXPECT_EQ(clicks, 2);
}

// ---------------------------------------------------------------- layout and scrolling

TEST_F(UiTest, LayoutGroupsPlaceChildrenInOrderWithSpacingAndPadding) {
  GameObject* canvas = MakeCanvas("canvas");
  GameObject* column = Panel("column", canvas, Rect{{0, 0}, {300, 1000}});
  auto* vertical = column->AddComponent<VerticalLayoutGroup>();
  vertical->SetSpacing(10);
  // The 5 is the left edge and the 20 the top, as the expected positions show.
  vertical->SetPadding({5, 0, 20, 0});
  std::vector<RectTransform*> rows;
  for (float height : {100.0f, 50.0f, 30.0f}) {
    GameObject* row = Panel("row", column, Rect{{0, 0}, {200, height}});
    rows.push_back(row->GetComponent<RectTransform>());
  }
  // Its height of 500 would show up at once in the preferred height: an inactive child takes
  // neither room nor a gap.
  Panel("hidden", column, Rect{{0, 0}, {200, 500}})->SetActive(false);
  // Lays the rows out at once, whereas the grid further down waits for the world step to do it.
  vertical->Rebuild();
  EXPECT_EQ(rows[0]->GetCanvasRect(), (Rect{{5, 880}, {200, 100}}));  // top 1000 - 20
  // Each row starts one gap below the one before: 880 - 10 - 50 = 820, then 820 - 10 - 30 = 780.
  EXPECT_EQ(rows[1]->GetCanvasRect(), (Rect{{5, 820}, {200, 50}}));
  EXPECT_EQ(rows[2]->GetCanvasRect(), (Rect{{5, 780}, {200, 30}}));
  // Width is the left padding plus the widest row, 5 + 200. Height is the top padding, the rows
  // (100 + 50 + 30) and two gaps of 10.
  EXPECT_EQ(vertical->PreferredSize(), Vector2(205, 20 + 180 + 20));

  GameObject* grid = Panel("grid", canvas, Rect{{0, 0}, {250, 500}});
  auto* layout = grid->AddComponent<GridLayoutGroup>();
  layout->SetCellSize({100, 40});
  layout->SetSpacing({10, 5});
  std::vector<RectTransform*> cells;
  // The empty rectangle is passed so that Panel adds the RectTransform fetched here; the grid then
  // gives each cell its size.
  for (int i = 0; i < 3; ++i) cells.push_back(Panel("cell", grid, Rect{})->GetComponent<RectTransform>());
  world.Step();  // laid out after the updates
  // Two cells and a gap need 210 of the 250 units, and a third would need 320, so the third cell
  // wraps.
  EXPECT_EQ(layout->ColumnCount(3), 2);
  EXPECT_EQ(cells[1]->GetCanvasRect(), (Rect{{110, 460}, {100, 40}}));
  // Second row: 500 - 40 - 5 - 40 = 415, back at the left edge.
  EXPECT_EQ(cells[2]->GetCanvasRect(), (Rect{{0, 415}, {100, 40}}));
  // Measured for the two columns and two rows in use: 2 * 100 + 10 by 2 * 40 + 5, not the full
  // size of the grid.
  EXPECT_EQ(layout->PreferredSize(), Vector2(210, 85));
}

TEST_F(UiTest, ScrollViewNormalizedPositionAndClampedDrag) {
  GameObject* events = GameObject::Create("events");
  events->AddComponent<EventSystem>();
  GameObject* canvas = MakeCanvas("canvas");
  GameObject* view = Panel("view", canvas, Rect{{0, 0}, {100, 100}});
  view->AddComponent<RectMask>();
  auto* scroll = view->AddComponent<ScrollRect>();
  // The content spans -300 to 100, so its top edge meets the top of the view and 400 - 100 = 300
  // units are left to scroll. Position 1 is this top alignment and 0 has the bottom edges meet.
  GameObject* content = Panel("content", view, Rect{{0, -300}, {100, 400}});  // top aligned
  scroll->SetContent(Ref<RectTransform>(content->GetComponent<RectTransform>()));
  std::vector<Vector2> reports;
  scroll->onValueChanged.Subscribe([&reports](Vector2 v) { reports.push_back(v); });

  EXPECT_EQ(scroll->NormalizedPosition(), Vector2(0, 1));  // top shown; x cannot scroll
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_EQ(content->GetComponent<RectTransform>()->GetCanvasRect().min, Vector2(0, 0));
  scroll->SetNormalizedPosition({1, 0.5f});
  // The requested x of 1 has no effect, since the content is exactly as wide as the view and has
  // no horizontal range; it still reads as 0.
  EXPECT_EQ(scroll->NormalizedPosition(), Vector2(0, 0.5f));

  // The drag starts once past the threshold; moving up by 60 more shows lower
  // content, and far beyond stops at the bottom.
  InputSystem::QueueTouch(3, TouchPhase::Began, {50, 20});
  InputSystem::QueueTouch(3, TouchPhase::Moved, {50, 40});
  InputSystem::QueueTouch(3, TouchPhase::Moved, {50, 100});
  world.Step();
  // At 0.5 the content starts at y = -150. The 60 units after the threshold move it to -90, and 90
  // / 300 = 0.3. The first 20 units only start the drag; counting them too would give about 0.23.
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.3f, 1e-5f);
  InputSystem::QueueTouch(3, TouchPhase::Moved, {50, 1000});
  InputSystem::QueueTouch(3, TouchPhase::Ended, {50, 1000});
  world.Step();
  // The move of 900 goes far past the range and is held at the end, so the value is exactly 0 and
  // is compared without a tolerance.
  EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
  EXPECT_FALSE(scroll->IsDragging());
  EXPECT_EQ(reports.back(), Vector2(0, 0));
}

// ---------------------------------------------------------------- widget values

TEST(WidgetsTest, FillAmountIsClampedAndLabelsCountLaidOutCharacters) {
  World world;
  RegisterEngineTypes();
  auto* image = GameObject::Create("image")->AddComponent<Image>();
  image->SetFillAmount(1.5f);
  EXPECT_EQ(image->FillAmount(), 1.0f);
  // NaN compares false with everything, so a clamp made of plain comparisons could let it through;
  // the setter has to turn it into 0.
  image->SetFillAmount(std::nanf(""));
  EXPECT_EQ(image->FillAmount(), 0.0f);
  SerializeContext context;
  // Loading must clamp the fill amount just as the setter does, since data can hold a value out of
  // range. The fill method is stored as a number, 0 being Horizontal.
  Json json = Json::parse(R"({"fillAmount": -2, "fillMethod": 0, "color": [1, 0, 0, 1], "raycastTarget": false})");
  Archive reader = Archive::Reader(json, context);
  image->Serialize(reader);
  EXPECT_EQ(image->FillAmount(), 0.0f);
  EXPECT_EQ(image->GetFillMethod(), FillMethod::Horizontal);
  EXPECT_FALSE(image->RaycastTarget());
  EXPECT_EQ(image->GetColor(), (Color{1, 0, 0, 1}));

  auto* label = GameObject::Create("label")->AddComponent<TextLabel>();
  struct Case {
    const char* text;
    int count;
  };
  // Tags are not counted, but a lone "<" that opens no tag is an ordinary character, so "a < b"
  // has 5. Characters are counted, not bytes: the last letter of the fourth text is two bytes of
  // UTF-8, giving 4 and not 5.
  for (const Case& c : {Case{"Level 3", 7}, Case{"<b>x</b><color=#fff>yz</color>", 3}, Case{"a < b", 5},
                        Case{"caf\xc3\xa9", 4}, Case{"", 0}}) {
    label->SetText(c.text);
    EXPECT_EQ(label->CharacterCount(), c.count) << c.text;
  }
  label->SetText("Hello");
  label->SetMaxVisibleCharacters(2);
  EXPECT_EQ(label->VisibleCharacterCount(), 2);
  // A negative limit becomes 0 and hides everything, so -1 is no way to ask for the whole text;
  // that takes kAllCharacters.
  label->SetMaxVisibleCharacters(-1);
  EXPECT_EQ(label->MaxVisibleCharacters(), 0);
  label->SetMaxVisibleCharacters(TextLabel::kAllCharacters);
  EXPECT_EQ(label->VisibleCharacterCount(), 5);
}

}  // namespace
