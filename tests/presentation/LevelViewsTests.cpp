// The world-state views: the floor's stay ring.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/HotelAttributes.h"
#include "presentation/RegisterTypes.h"
#include "presentation/views/LevelViews.h"

using namespace presentation;
using fundamentals::EffectsTag;
using gameplay::OccupiedEffectAttribute;

namespace {

// Checks a ring that shows how much of a floor's stay is left, driven by attributes on the floor
// and by the world's clock. Adding an occupied effect shows the ring full and starts a countdown;
// stepping the world drains the fill, and at zero the ring is hidden. SetUp wires the view while
// its canvas is inactive, so that it is first enabled with its references in place.
class FloorRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presentation::RegisterTypes();
    engine::GameObject* floorObject = engine::GameObject::Create("Floor");
    floor = floorObject->AddComponent<fundamentals::AttributableMonoBehaviour>();
    engine::GameObject* canvas = engine::GameObject::Create("FloorCanvas", &floorObject->GetTransform());
    canvas->SetActive(false);
    ringObject = engine::GameObject::Create("Timer", &canvas->GetTransform());
    ring = ringObject->AddComponent<engine::ui::Image>();
    view = canvas->AddComponent<OccupieFloorTimeView>();
    view->_floorAttributable = engine::Ref<fundamentals::IAttributable>(floor);
    view->_container = engine::Ref<engine::GameObject>(ringObject);
    view->_recoverFillImage = engine::Ref<engine::ui::Image>(ring);
    canvas->SetActive(true);
  }
  // Removes the old effect first, so a repeated call acts as a new stay and not as a second effect
  // beside the first.
  void Stay(float seconds) {
    floor->RemoveAttribute<EffectsTag, OccupiedEffectAttribute>();
    floor->AddAttribute<EffectsTag, OccupiedEffectAttribute>(nullptr, std::make_shared<OccupiedEffectAttribute>(seconds, 0.0f, seconds));
  }

  engine::World world;
  fundamentals::AttributableMonoBehaviour* floor = nullptr;
  engine::GameObject* ringObject = nullptr;
  engine::ui::Image* ring = nullptr;
  OccupieFloorTimeView* view = nullptr;
};

TEST_F(FloorRingTest, TheRingEmptiesLinearlyOverTheStayInGameTimeAndThenHides) {
  EXPECT_FALSE(ringObject->ActiveSelf());
  floor->AddAttribute<EffectsTag, gameplay::ReservedEffectAttribute>();  // not a stay
  EXPECT_FALSE(ringObject->ActiveSelf());
  Stay(2);
  EXPECT_TRUE(ringObject->ActiveSelf());
  EXPECT_EQ(ring->FillAmount(), 1.0f);
  // For a stay of 2 seconds the fill is 1 - elapsed / 2: 0.75 after 0.5 seconds, 0.25 after 1.5
  // and zero by 2.05.
  world.StepSeconds(0.5);
  EXPECT_NEAR(ring->FillAmount(), 0.75f, 0.01f);
  world.StepSeconds(1);
  EXPECT_NEAR(ring->FillAmount(), 0.25f, 0.01f);
  world.StepSeconds(0.55);
  EXPECT_EQ(ring->FillAmount(), 0.0f);
  EXPECT_FALSE(ringObject->ActiveSelf());
}

TEST_F(FloorRingTest, ANewStayRestartsTheRingAndTheOldCountdownNoLongerHidesIt) {
  Stay(2);
  world.StepSeconds(1);
  Stay(2);
  EXPECT_EQ(ring->FillAmount(), 1.0f);
  // The first stay would have ended 1 second into this step. The second has used 1.2 of its 2
  // seconds, which leaves 0.4.
  world.StepSeconds(1.2);  // past the first stay's end
  EXPECT_TRUE(ringObject->ActiveSelf());
  EXPECT_NEAR(ring->FillAmount(), 0.4f, 0.01f);
  world.StepSeconds(0.85);
  EXPECT_FALSE(ringObject->ActiveSelf());
}

TEST_F(FloorRingTest, DisablingStopsWatchingButACountdownGoesOn) {
  Stay(1);
  view->SetEnabled(false);
  // Added while the view is disabled, so it goes unseen. The ring hides when the first stay's 1
  // second is over, not after 5.
  Stay(5);
  world.StepSeconds(1.05);
  EXPECT_FALSE(ringObject->ActiveSelf());
}

}  // namespace
