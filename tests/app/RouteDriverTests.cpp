// Tap steps of the route driver on a small screen.
#include <gtest/gtest.h>

#include <string>

#include "app/RouteDriver.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using namespace engine::ui;

namespace {

// With anchors and pivot all at zero, `at` is the offset between the zero corners of parent and
// panel, and `size` is the panel's full size. For example, {100, 100} with {200, 80} spans 100 to
// 300 across and 100 to 180 upwards.
GameObject* Panel(const std::string& name, GameObject& parent, Vector2 at, Vector2 size) {
  GameObject* o = GameObject::Create(name, &parent.GetTransform());
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0, 0});
  rt->SetAnchoredPosition(at);
  rt->SetSizeDelta(size);
  o->AddComponent<Image>();
  return o;
}

TEST(RouteDriverTest, ATapPressesTheNamedObjectOnceItShowsAndIsUncoveredThenTheRouteGoesOn) {
  World world;
  GameObject::Create("events")->AddComponent<EventSystem>();
  GameObject* canvas = GameObject::Create("canvas");
  canvas->AddComponent<Canvas>();
  GameObject* ok = Panel("Ok", *canvas, {100, 100}, {200, 80});
  int okClicks = 0;
  ok->AddComponent<Button>()->onClick.Subscribe([&okClicks] { ++okClicks; });
  Panel("Label", *ok, {10, 10}, {180, 60});  // a child on top still reaches the button
  // Spans 0 to 1000 both ways and comes after "Ok" among the canvas's children, so it lies over
  // the whole button. "Later" is created after it and is therefore not covered.
  GameObject* cover = Panel("Cover", *canvas, {0, 0}, {1000, 1000});
  GameObject* later = Panel("Later", *canvas, {400, 400}, {50, 50});
  int laterClicks = 0;
  later->AddComponent<Button>()->onClick.Subscribe([&laterClicks] { ++laterClicks; });
  later->SetActive(false);

  app::RouteDriver route({app::RouteStep::Tap("Ok"), app::RouteStep::Tap("Later")}, world.Settings().frameTime);
  // The driver acts before each world step, so its input is in place for the frame that handles
  // it. The route is captured by reference and keeps its progress from one call to the next.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      route.BeforeStep(world);
      world.Step();
    }
  };
  frames(5);
  EXPECT_EQ(okClicks, 0) << "covered";
  EXPECT_EQ(route.Status(), "at step 1 (tap:Ok), waiting for \"Ok\" on screen");
  // Only the cover changes here; the same waiting step can then go through, and the count of one
  // shows that the tap isn't repeated in the remaining frames.
  cover->SetActive(false);
  frames(5);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(route.StepsDone(), 1u);
  EXPECT_EQ(laterClicks, 0) << "not shown yet";
  // The route is already waiting at its second step, so showing the button is enough to finish it
  // without another press on "Ok".
  later->SetActive(true);
  frames(5);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(laterClicks, 1);
  EXPECT_TRUE(route.Done());
  EXPECT_EQ(route.Status(), "done");
}

}  // namespace
