// Item flight: the arched path, the flight between moving ends, its arrival and the
// ways it ends early; the pooled item model and its contract attribute.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "economy/RegisterTypes.h"
#include "economy/flight/ItemInstance.h"
#include "economy/flight/TradeItemContainer.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "fundamentals/attributes/IntAttribute.h"

using namespace economy;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// The tolerance bounds the distance between the two points, not the difference on each axis.
// EXPECT rather than ASSERT lets a loop over points go on and report further mismatches, and the
// coordinates are streamed by hand so a failure shows both vectors.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_LE(glm::length(actual - expected), tolerance)
      << actual.x << "," << actual.y << "," << actual.z << " vs " << expected.x << "," << expected.y << ","
      << expected.z;
}

engine::WorldSettings EighthSeconds() {
  engine::WorldSettings settings;
  settings.frameTime = 0.125;  // exact in binary: a 0.5 s flight ends in frame 4
  return settings;
}

// Sets up one carrier, one model and two ends four units apart, and counts the outcomes: arrival,
// abort, and the release of the carrier and of the model. A test checks the counters to see that a
// flight ended in one way and not also in the other.
class Flight : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { economy::RegisterTypes(); }

  Flight() {
    carrier = GameObject::Create("Carrier")->AddComponent<TradeItemContainer>();
    // Despite its name this works as the flight's duration in seconds: at 0.125 s a frame the
    // tests expect arrival on the fourth step.
    carrier->_moveSpeed = 0.5f;
    carrier->_rotationSpeed = 0.25f;
    // The lift at the middle of the path, so a level flight peaks two units above its ends.
    carrier->_height = 2.0f;
    model = GameObject::Create("Model")->AddComponent<ItemInstance>();
    from = &GameObject::Create("From")->GetTransform();
    to = &GameObject::Create("To")->GetTransform();
    to->SetPosition({4, 0, 0});
    carrier->OnReleased.Subscribe([this](fundamentals::IAssetInstance&) { ++carrierReleases; });
    model->OnReleased.Subscribe([this](fundamentals::IAssetInstance&) { ++modelReleases; });
  }

  // The model is seated before Trade starts the flight. The ends go in as Refs to transforms, not
  // as points, which is the form that follows an end while it moves.
  void Launch() {
    carrier->GetTransform().SetPosition(from->Position());
    carrier->Initialize(*model);
    carrier->Trade(Ref<Transform>(from), Ref<Transform>(to), [this] { ++arrivals; }, [this] { ++aborts; });
  }
  // Counts the tweens of the whole world, so zero means that neither the movement nor the spin is
  // still running.
  std::size_t ActiveTweens() { return engine::TweenManager::Of(world).ActiveCount(); }

  // The initialiser runs before the constructor's body, so the world exists by the time the
  // fixture creates its objects.
  engine::World world{EighthSeconds()};
  TradeItemContainer* carrier;
  ItemInstance* model;
  Transform* from;
  Transform* to;
  int arrivals = 0, aborts = 0, carrierReleases = 0, modelReleases = 0;
};

// One flight with the five points expected along it, evenly spaced between the ends before they
// are lifted.
struct PathCase {
  Vector3 from, to;
  float height;
  std::array<Vector3, 5> points;
};

// The quarter points are lifted by two thirds of the height and the middle by all of it, along the
// path's normal. For (0,0,0) to (3,4,0) at height 1.5, the first quarter is (0.75, 1, 0) plus 1
// times (-0.8, 0.6, 0), which gives (-0.05, 1.6, 0).
TEST_F(Flight, ThePathArchesUpInTheVerticalPlaneOfTheFlight) {
  const PathCase cases[] = {
      {{0, 0, 0}, {4, 0, 0}, 3, {{{0, 0, 0}, {1, 2, 0}, {2, 3, 0}, {3, 2, 0}, {4, 0, 0}}}},
      // Vertical: no normal, a straight line.
      {{0, 0, 0}, {0, 5, 0}, 2, {{{0, 0, 0}, {0, 1.25f, 0}, {0, 2.5f, 0}, {0, 3.75f, 0}, {0, 5, 0}}}},
      // Sloped: the unit normal (-0.8, 0.6, 0) leans back from the climb.
      {{0, 0, 0}, {3, 4, 0}, 1.5f, {{{0, 0, 0}, {-0.05f, 1.6f, 0}, {0.3f, 2.9f, 0}, {1.45f, 3.6f, 0}, {3, 4, 0}}}},
      {{1, 0, 1}, {1, 0, -3}, 1.5f, {{{1, 0, 1}, {1, 1, 0}, {1, 1.5f, -1}, {1, 1, -2}, {1, 0, -3}}}},
  };
  for (const PathCase& c : cases) {
    carrier->_height = c.height;
    auto points = carrier->GetPath(c.from, c.to);
    for (std::size_t i = 0; i < points.size(); ++i) ExpectNear(points[i], c.points[i]);
  }
}

TEST_F(Flight, InitializeSeatsTheModelOnTheCarrier) {
  carrier->GetTransform().SetPosition({2, 3, 4});
  model->GetTransform().SetPosition({-5, 0, 0});
  // The model starts away from the carrier and turned, so the checks below fail if Initialize
  // leaves either its position or its rotation alone.
  model->GetTransform().SetEulerAngles({0, 90, 0});
  carrier->Initialize(*model);
  EXPECT_EQ(model->GetTransform().Parent(), &carrier->GetTransform());
  ExpectNear(model->GetTransform().Position(), {2, 3, 4});
  EXPECT_EQ(model->GetTransform().LocalRotation(), engine::math::Identity);
}

TEST_F(Flight, ArrivesAfterItsDurationAtAMovingEndThenStopsSpinning) {
  Launch();
  world.Step();
  to->SetPosition({4, 0, 4});  // the end walks away: the path follows it
  world.Step();
  EXPECT_GT(carrier->GetTransform().Position().y, 0.5f);  // in the arch
  // Taken after the second step and compared after the third, which shows the model turning while
  // the flight is still under way.
  const auto spinning = model->GetTransform().Rotation();
  world.Step();
  EXPECT_NE(model->GetTransform().Rotation(), spinning);
  EXPECT_EQ(arrivals, 0);

  world.Step();  // 0.5 s
  EXPECT_EQ(arrivals, 1);
  EXPECT_FALSE(carrier->IsFlying());
  ExpectNear(carrier->GetTransform().Position(), {4, 0, 4});
  EXPECT_EQ(ActiveTweens(), 0u);  // the endless spin went with the flight
  const auto landed = model->GetTransform().Rotation();
  world.StepFrames(4);
  EXPECT_EQ(model->GetTransform().Rotation(), landed);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(aborts, 0);
}

TEST_F(Flight, AnEndDestroyedInTheAirLeavesTheLastPathToFinish) {
  Launch();
  world.Step();
  // The step after this move lets the path take in the new end. The landing at (4, 0, 4) instead
  // of (4, 0, 0) then proves that the last path followed is kept.
  to->SetPosition({4, 0, 4});
  world.Step();
  GameObject::Destroy(&to->GetGameObject());
  world.Step();
  world.Step();
  EXPECT_EQ(arrivals, 1);
  ExpectNear(carrier->GetTransform().Position(), {4, 0, 4});
}

TEST_F(Flight, AFlightEndingEarlyKillsItsSpinAndAbortsInsteadOfArriving) {
  Launch();
  world.Step();
  carrier->GetGameObject().SetActive(false);  // e.g. its parent went away mid-flight
  EXPECT_EQ(aborts, 1);
  EXPECT_EQ(carrierReleases, 1);
  EXPECT_EQ(modelReleases, 1);  // the model went inactive with it
  EXPECT_EQ(ActiveTweens(), 0u);
  const auto still = model->GetTransform().Rotation();
  // Three frames of the flight were left, so six are enough for a late arrival or a leftover spin
  // to show.
  world.StepFrames(6);
  EXPECT_EQ(model->GetTransform().Rotation(), still);
  EXPECT_EQ(arrivals, 0);

  // Reused from its pool, it flies again as new.
  carrier->GetGameObject().SetActive(true);
  model->GetGameObject().SetActive(true);
  Launch();
  world.StepFrames(4);
  EXPECT_EQ(arrivals, 1);
  // Still one: the second flight arrives without raising the abort of the first again.
  EXPECT_EQ(aborts, 1);
}

TEST_F(Flight, AFlightBetweenPointsDoesNotFollowAnything) {
  carrier->Initialize(*model);
  carrier->Trade(Vector3(0, 0, 0), Vector3(0, 0, 2), [this] { ++arrivals; });
  world.Step();
  // The middle of the flight is (0, 0, 1), raised by the height of 2.
  ExpectNear(carrier->Path()->Waypoints()[2], {0, 2, 1});
  world.StepFrames(3);
  EXPECT_EQ(arrivals, 1);
  ExpectNear(carrier->GetTransform().Position(), {0, 0, 2});
}

TEST_F(Flight, TheModelGoesBackToItsPoolWhenDisabled) {
  model->GetGameObject().SetActive(false);
  EXPECT_EQ(modelReleases, 1);
}

TEST(ItemInstanceContractAttributeTest, TakesAndCopiesTheContractOfItsOwnClassOnly) {
  auto contract = std::make_shared<fundamentals::AddressableInstantiateContract<ItemInstance>>(
      fundamentals::ComponentReference<ItemInstance>("Prefabs/Items/Brick"));
  ItemInstanceContractAttribute source(contract);
  auto target = std::make_shared<ItemInstanceContractAttribute>();
  int changes = 0;
  target->OnChanged.Subscribe([&](fundamentals::IAttribute&) { ++changes; });

  fundamentals::IntAttribute other;
  // An attribute of another class is ignored: the contract stays null, and the single change
  // counted below shows that no event was raised for it either.
  target->SetInstance(&other);
  EXPECT_EQ(target->Contract(), nullptr);
  target->SetInstance(&source);
  // Setting the same contract twice raises one change, not two.
  target->SetInstance(&source);
  EXPECT_EQ(target->Contract(), contract);
  EXPECT_EQ(changes, 1);

  auto copy = std::dynamic_pointer_cast<ItemInstanceContractAttribute>(source.CopyInstance());
  ASSERT_TRUE(copy);
  // The copy shares the contract object itself; comparing shared pointers compares addresses.
  EXPECT_EQ(copy->Contract(), contract);
  EXPECT_FALSE(copy->Equals(&source));  // contract attributes compare by identity
}

}  // namespace
