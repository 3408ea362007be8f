// The road path: world length and positions along a curved road, clamping, and a road
// that is moved, turned and scaled after it was first measured.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/SplinePath.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  EXPECT_LE(glm::length(a - b), tolerance) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

struct SplinePathTest : ::testing::Test {
  World world;
  GameObject* road = GameObject::Create("Road");
  SplinePath* path = road->AddComponent<SplinePath>();
};

TEST_F(SplinePathTest, AStraightRoadIsMeasuredInWorldUnitsAndClampsItsDistances) {
  path->SetWaypoints({{0, 0, 0}, {0, 0, 10}});
  EXPECT_NEAR(path->Length(), 10.0f, 1e-4f);
  struct Case {
    float distance;
    Vector3 expected;
  } cases[] = {{0, {0, 0, 0}}, {2.5f, {0, 0, 2.5f}}, {10, {0, 0, 10}}, {-3, {0, 0, 0}}, {40, {0, 0, 10}}};
  for (const Case& c : cases) ExpectNear(path->PositionAtDistance(c.distance), c.expected);
}

TEST_F(SplinePathTest, ACurvedRoadPassesItsWaypointsAtTheirDistancesAlongIt) {
  path->SetWaypoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  const float length = path->Length();
  EXPECT_GT(length, 20.0f);  // the corner bulges out
  EXPECT_LT(length, 24.0f);
  ExpectNear(path->PositionAtDistance(length), {10, 0, 10});
  // Symmetric about the corner: half-way along is the middle waypoint.
  ExpectNear(path->PositionAtDistance(length / 2), {10, 0, 0}, 0.05f);
  // Equal steps along the road are equal distances apart (an even speed).
  const float step = length / 40;
  for (int i = 1; i < 40; ++i)
    EXPECT_NEAR(glm::length(path->PositionAtDistance(step * i) - path->PositionAtDistance(step * (i - 1))), step,
                step * 0.05f);
}

TEST_F(SplinePathTest, MovingTheRoadMovesThePathWithIt) {
  path->SetWaypoints({{0, 0, 0}, {0, 0, 10}});
  EXPECT_NEAR(path->Length(), 10.0f, 1e-4f);
  road->GetTransform().SetPosition({5, 0, 1});
  road->GetTransform().SetEulerAngles({0, 90, 0});  // +z turns into +x
  road->GetTransform().SetLocalScale({2, 2, 2});
  EXPECT_NEAR(path->Length(), 20.0f, 1e-3f);
  ExpectNear(path->PositionAtDistance(0), {5, 0, 1});
  ExpectNear(path->PositionAtDistance(5), {10, 0, 1});

  GameObject* parent = GameObject::Create("Parent");
  road->GetTransform().SetParent(&parent->GetTransform(), false);
  parent->GetTransform().SetPosition({0, 3, 0});
  ExpectNear(path->PositionAtDistance(0), {5, 3, 1});
}

TEST_F(SplinePathTest, ARoadOfNoneOrOneWaypointHasNoLength) {
  road->GetTransform().SetPosition({1, 2, 3});
  EXPECT_EQ(path->Length(), 0.0f);
  ExpectNear(path->PositionAtDistance(4), {1, 2, 3});
  path->SetWaypoints({{1, 0, 0}});
  EXPECT_EQ(path->Length(), 0.0f);
  ExpectNear(path->PositionAtDistance(4), {2, 2, 3});
}

}  // namespace
