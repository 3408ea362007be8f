// Navigation: the mesh built from ground and obstacle boxes, path, ray and nearest
// point queries over it, rebuilding, and agents walking it under the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/serialization/EngineTypes.h"
#include "tests/TempFolder.h"

using namespace engine;

namespace {

// A box standing on the ground, turned about the vertical axis. Tests use it both to place an
// obstacle and to measure how far a path or an agent stays from it.
struct Footprint {
  Vector3 center;
  Vector3 size;
  float yaw = 0;  // degrees
  // The horizontal distance from p to the footprint (0 inside).
  float DistanceTo(const Vector3& p) const {
    // Undoing the yaw brings p into the box's own axes, where half the size can be subtracted per
    // axis. With a size of 2 by 8, a local offset of (3, 1) leaves dx = 3 - 1 = 2 and dz = 0, so
    // the distance is 2. Height is ignored.
    Vector3 local = math::Inverse(math::Euler(0, yaw, 0)) * (p - center);
    float dx = std::max(std::fabs(local.x) - size.x * 0.5f, 0.0f);
    float dz = std::max(std::fabs(local.z) - size.z * 0.5f, 0.0f);
    return std::hypot(dx, dz);
  }
};

class NavigationTest : public ::testing::Test {
 protected:
  World world;

  // The box is centred on the object, so its top lies half its height above the centre; a height
  // of 0 makes a flat plate at the centre itself.
  NavMeshSurface* Ground(const Vector3& center, const Vector3& size) {
    GameObject* o = GameObject::Create("ground");
    o->GetTransform().SetPosition(center);
    auto* surface = o->AddComponent<NavMeshSurface>();
    surface->SetSize(size);
    return surface;
  }
  GameObject* Obstacle(const Footprint& f) {
    GameObject* o = GameObject::Create("obstacle");
    o->GetTransform().SetPosition(f.center);
    o->GetTransform().SetEulerAngles({0, f.yaw, 0});
    o->AddComponent<NavMeshObstacle>()->SetSize(f.size);
    return o;
  }
  // Call it after the ground and obstacles are placed, since the mesh takes in the scene only when
  // built. The settings are handed to NavMesh before the build that uses them.
  void Build(float cellSize = 0.25f, float radius = 0.5f) {
    NavMeshBuildSettings settings;
    settings.cellSize = cellSize;
    settings.agentRadius = radius;
    NavMesh::SetBuildSettings(settings);
    NavMesh::Build();
  }
  // The least horizontal distance of the polyline's points (every 0.02) to `f`.
  static float Clearance(const std::vector<Vector3>& corners, const Footprint& f) {
    // A list of fewer than two corners has no leg to sample and returns this huge start value,
    // which would pass any lower bound. The callers therefore first assert that the path has
    // enough corners.
    float least = 1e9f;
    for (std::size_t i = 1; i < corners.size(); ++i) {
      float length = math::Distance(corners[i - 1], corners[i]);
      // At least one interval is taken, so a leg shorter than 0.02 is still sampled at both ends.
      // The count is cut down: a leg of 0.05 gets two intervals, so its points lie 0.025 apart.
      int samples = std::max(1, static_cast<int>(length / 0.02f));
      for (int k = 0; k <= samples; ++k)
        least = std::min(least, f.DistanceTo(math::Lerp(corners[i - 1], corners[i], static_cast<float>(k) / samples)));
    }
    return least;
  }
};

// ---------------------------------------------------------------- paths

struct DetourCase {
  float cellSize;
  float radius;
  // Turns the wall, in degrees, so its sides no longer run along the grid axes.
  float yaw;
};

class NavigationDetourTest : public NavigationTest, public ::testing::WithParamInterface<DetourCase> {};

TEST_P(NavigationDetourTest, PathGoesAroundTheObstacleWithFewCornersAndKeepsItsClearance) {
  const DetourCase c = GetParam();
  Ground({0, 0, 0}, {20, 0, 20});
  Footprint wall{{0, 1, 0}, {2, 2, 8}, c.yaw};
  Obstacle(wall);
  Build(c.cellSize, c.radius);

  NavMeshPath path;
  // The small offsets in z make the two ways round an unturned wall differ: with a radius of 0.5,
  // about 11.3 on the short legs through positive z against 11.5 through negative z.
  const Vector3 from{-5, 0, 0.3f}, to{5, 0, -0.2f};
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LE(path.corners.size(), 5u);  // string-pulled: two turns around a wall, at most a third
  EXPECT_TRUE(math::Distance(path.corners.front(), from) < 1e-3f);
  EXPECT_TRUE(math::Distance(path.corners.back(), to) < 1e-3f);
  // The straight line measures about 10.01, so a path that cut through the wall would fail here.
  EXPECT_GT(path.Length(), math::Distance(from, to) + 1.0f);
  // The estimate runs from the middle of one side out past the wall's end and back again. For a
  // radius of 0.5 that is 2 * 6.73 + 1 = 14.45, and a quarter more allows up to about 18.1.
  EXPECT_LT(path.Length(), 1.25f * (2 * std::hypot(5.0f, 4.0f + c.radius) + 1));  // not a wide detour
  // The centre keeps about the agent's radius (to the cell) from the wall.
  EXPECT_GE(Clearance(path.corners, wall), c.radius - c.cellSize);
  for (const Vector3& corner : path.corners) EXPECT_NEAR(corner.y, 0.0f, 1e-5f);
}

// The cases vary one thing at a time from the first: coarser cells, no radius, and a wall turned
// by 30 degrees.
INSTANTIATE_TEST_SUITE_P(Resolutions, NavigationDetourTest,
                         ::testing::Values(DetourCase{0.25f, 0.5f, 0}, DetourCase{0.5f, 0.5f, 0},
                                           DetourCase{0.25f, 0.0f, 0}, DetourCase{0.25f, 0.5f, 30}));

struct LayoutCase {
  // GoogleTest finds this friend by argument lookup and prints the case's name instead of its raw
  // bytes.
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
  // It also becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<Footprint> walls;
  Vector3 from, to;
  NavMeshPathStatus status;
  Vector3 end;              // where the path should end
  float longest;            // about the shortest way round, plus a little
  // Both ends are counted, so 2 means one straight leg.
  std::size_t mostCorners;
};

class NavigationLayoutTest : public NavigationTest, public ::testing::WithParamInterface<LayoutCase> {};

// The cases turn on the obstacles grown by the radius. A pillar reaching z = 1 blocks up to 1.5,
// so a line at z = 1.8 passes it straight while one at 1.2 must bend. A gap from -1 to 1 leaves
// only -0.5 to 0.5 to walk through.
TEST_P(NavigationLayoutTest, PulledCornersSeeEachOtherAndKeepTheWayShort) {
  const LayoutCase& c = GetParam();
  Ground({0, 0, 0}, {30, 0, 30});
  for (const Footprint& wall : c.walls) Obstacle(wall);
  Build();

  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(c.from, c.to, path));
  EXPECT_EQ(path.status, c.status);
  ASSERT_GE(path.corners.size(), 2u);
  EXPECT_LT(math::Distance(path.corners.front(), c.from), 1e-3f);
  // The end is given more room than the start because a partial path stops at the rim of the mesh,
  // which is only as exact as the build. For the block reaching z = 3, that rim is near 3.5.
  EXPECT_LT(math::Distance(path.corners.back(), c.end), 0.2f);
  EXPECT_LE(path.corners.size(), c.mostCorners);
  EXPECT_LE(path.Length(), c.longest);
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    NavMeshHit hit;
    // Raycast returns true when something is in the way, so false means the two corners see each
    // other along the mesh.
    EXPECT_FALSE(NavMesh::Raycast(path.corners[i - 1], path.corners[i], hit)) << "leg " << i << " is blocked";
  }
  // The allowance is the radius less one cell, as the mesh edge may be off by about that much.
  for (const Footprint& wall : c.walls) EXPECT_GE(Clearance(path.corners, wall), 0.5f - 0.25f);
}

// Radius 0.5 and cells of 0.25 throughout; the ground spans [-15, 15].
INSTANTIATE_TEST_SUITE_P(
    Layouts, NavigationLayoutTest,
    ::testing::Values(
        LayoutCase{"InSightBesideAPillar", {{{0, 1, 0}, {2, 2, 2}}}, {-5, 0, 1.8f}, {5, 0, 1.8f},
                   NavMeshPathStatus::PathComplete, {5, 0, 1.8f}, 10.001f, 2},
        LayoutCase{"JustHiddenByAPillar", {{{0, 1, 0}, {2, 2, 2}}}, {-5, 0, 1.2f}, {5, 0, 1.2f},
                   NavMeshPathStatus::PathComplete, {5, 0, 1.2f}, 10.2f, 4},
        LayoutCase{"ThroughAGap", {{{0, 1, 5.5f}, {1, 2, 9}}, {{0, 1, -5.5f}, {1, 2, 9}}}, {-6, 0, 6}, {6, 0, -6},
                   NavMeshPathStatus::PathComplete, {6, 0, -6}, 17.8f, 4},
        LayoutCase{"OutOfAPocket",
                   {{{2, 1, 0}, {1, 2, 8}}, {{-1, 1, 4}, {7, 2, 1}}, {{-1, 1, -4}, {7, 2, 1}}},
                   {0, 0, 0}, {6, 0, 0}, NavMeshPathStatus::PathComplete, {6, 0, 0}, 23.0f, 6},
        LayoutCase{"AcrossAFieldOfPillars",
                   {{{-4, 1, -4}, {1, 2, 1}}, {{0, 1, -4}, {1, 2, 1}}, {{4, 1, -4}, {1, 2, 1}},
                    {{-4, 1, 0}, {1, 2, 1}}, {{0, 1, 0}, {1, 2, 1}}, {{4, 1, 0}, {1, 2, 1}},
                    {{-4, 1, 4}, {1, 2, 1}}, {{0, 1, 4}, {1, 2, 1}}, {{4, 1, 4}, {1, 2, 1}}},
                   {-10, 0, -9}, {10, 0, 9.5f}, NavMeshPathStatus::PathComplete, {10, 0, 9.5f}, 28.2f, 8},
        LayoutCase{"IntoABlock", {{{0, 1, 0}, {6, 2, 6}}}, {-8, 0, -8}, {0, 0, 0.5f},
                   NavMeshPathStatus::PathPartial, {0, 0, 3.5f}, 16.5f, 4}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A partial path still makes CalculatePath return true; only the status tells it from a complete
// one. False is kept for queries that yield no path whatever.
TEST_F(NavigationTest, AnIslandOrAFarTargetGivesAPartialPathToTheNearestReachablePoint) {
  Ground({-5, 0, 0}, {10, 0, 10});  // x in [-10, 0]
  Ground({10, 0, 0}, {10, 0, 10});  // x in [5, 15]: an island
  Build();

  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 1}, {10, 0, 1}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  EXPECT_NEAR(path.corners.back().x, -0.5f, 0.15f);  // the rim, less the radius
  EXPECT_NEAR(path.corners.back().z, 1.0f, 0.15f);

  // The ground ends at z = 5, so the nearest reachable point lies at 5 - 0.5 = 4.5.
  ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 1}, {-5, 0, 40}, path));  // far off the mesh
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  EXPECT_NEAR(path.corners.back().z, 4.5f, 0.15f);

  // A start off the mesh has no path at all.
  path.corners.assign(3, Vector3(1.0f));
  // The start lies in the gap between x = 0 and x = 5. The three corners put in beforehand show
  // that a failed query empties the path instead of leaving old points in it.
  EXPECT_FALSE(NavMesh::CalculatePath({2.5f, 0, 0}, {-5, 0, 0}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(path.corners.empty());
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 5, 0}, {-6, 0, 0}, path));  // too high above it
  // A target that is not a number is refused, though the start is fine.
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, {NAN, 0, 0}, path));
}

struct LedgeCase {
  float height;
  NavMeshPathStatus status;
};

class NavigationLedgeTest : public NavigationTest, public ::testing::WithParamInterface<LedgeCase> {};

TEST_P(NavigationLedgeTest, OnlyAStepUpToTheStepHeightJoinsTwoSurfaces) {
  Ground({0, 0, 0}, {20, 0, 20});
  // Centring the block at half its height puts its base on the ground and its top at the full
  // height: for 1.0, the centre is at 0.5 and the top at 1.
  Ground({5, GetParam().height / 2, 0}, {6, GetParam().height, 6});  // a raised block, walkable on top
  Build();
  NavMeshPath path;
  // This holds for both heights, since a ledge too high to climb still gives a path up to its
  // foot.
  ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {5, GetParam().height, 0}, path));
  EXPECT_EQ(path.status, GetParam().status);
  // A partial path ends somewhere below the block, so the end height is checked only when the top
  // was reached.
  if (GetParam().status == NavMeshPathStatus::PathComplete) {
    EXPECT_NEAR(path.corners.back().y, GetParam().height, 1e-4f);
  }
}

// Build() leaves the step height at its default, which must lie between these two heights for both
// cases to hold.
INSTANTIATE_TEST_SUITE_P(Heights, NavigationLedgeTest,
                         ::testing::Values(LedgeCase{0.3f, NavMeshPathStatus::PathComplete},
                                           LedgeCase{1.0f, NavMeshPathStatus::PathPartial}));

TEST_F(NavigationTest, RebuildingAfterTheObstacleGoesGivesTheStraightPath) {
  NavMeshSurface* ground = Ground({0, 0, 0}, {20, 0, 20});
  GameObject* wall = Obstacle({{0, 1, 0}, {2, 2, 8}});
  Build();
  const Vector3 from{-5, 0, 0}, to{5, 0, 0};
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
  EXPECT_GT(path.corners.size(), 2u);

  wall->SetActive(false);
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
  EXPECT_GT(path.corners.size(), 2u) << "the mesh changes only when rebuilt";

  // Building through the one surface takes in the whole scene as it now stands, so the inactive
  // wall no longer leaves a hole.
  ground->BuildNavMesh();
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_EQ(path.corners.size(), 2u);
  EXPECT_NEAR(path.Length(), 10.0f, 1e-4f);

  // With the mesh gone no start point can be on it, so the same query that just succeeded now
  // fails.
  NavMesh::Clear();
  EXPECT_FALSE(NavMesh::CalculatePath(from, to, path));
}

// ---------------------------------------------------------------- ray casts and sampling

TEST_F(NavigationTest, RaycastStopsAtTheObstaclesEdgeLessTheRadius) {
  Ground({0, 0, 0}, {20, 0, 20});
  Obstacle({{3, 1, 0}, {2, 2, 2}});  // x in [2, 4]
  Build();
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::Raycast({-5, 0, 0.1f}, {8, 0, 0.1f}, hit));
  EXPECT_TRUE(hit.hit);
  // The obstacle begins at x = 2 and is grown by the radius to 1.5, which lies 6.5 from the start
  // at -5. The normal faces back along the ray.
  EXPECT_NEAR(hit.position.x, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.position.z, 0.1f, 1e-3f);
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  EXPECT_EQ(hit.normal, Vector3(-1, 0, 0));

  // A ray that meets nothing returns false and reports its own end point as the position.
  EXPECT_FALSE(NavMesh::Raycast({-5, 0, 0}, {1, 0, 3}, hit));  // beside it
  EXPECT_FALSE(hit.hit);
  EXPECT_NEAR(math::Distance(hit.position, {1, 0, 3}), 0.0f, 1e-4f);

  EXPECT_TRUE(NavMesh::Raycast({-5, 0, 0}, {-5, 0, 30}, hit));  // leaves the ground
  EXPECT_NEAR(hit.position.z, 9.5f, 1e-3f);
  EXPECT_TRUE(NavMesh::Raycast({-50, 0, 0}, {0, 0, 0}, hit));  // starts off the mesh
  EXPECT_EQ(hit.position, Vector3(-50, 0, 0));
  // A start off the mesh counts as blocked at once: the start comes back unchanged, at distance
  // zero.
  EXPECT_EQ(hit.distance, 0.0f);
}

struct SampleCase {
  Vector3 point;
  float maxDistance;
  bool found;
  // Read only when found is true; the cases that find nothing leave it at its default.
  Vector3 position;
};

class NavigationSampleTest : public NavigationTest, public ::testing::WithParamInterface<SampleCase> {};

// The range is measured in all three dimensions. From (1, 3, 2) the top at height 1 is 2 away, so
// 2.5 finds it and 1.5 does not. From (7, 1, 0) the rim at 4.5 is 2.5 away, so 3 finds it and 2
// does not.
TEST_P(NavigationSampleTest, SamplePositionFindsTheNearestSurfacePointWithinRange) {
  Ground({0, 0.5f, 0}, {10, 1, 10});  // top at 1; walkable x, z in [-4.5, 4.5]
  Build();
  const SampleCase c = GetParam();
  NavMeshHit hit;
  ASSERT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance), c.found);
  EXPECT_EQ(hit.hit, c.found);
  // Without a result there is no position to compare, so the test ends after checking the flag.
  if (!c.found) return;
  EXPECT_NEAR(math::Distance(hit.position, c.position), 0.0f, 2e-3f);
  EXPECT_NEAR(hit.distance, math::Distance(c.point, c.position), 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, NavigationSampleTest,
                         ::testing::Values(SampleCase{{1, 3, 2}, 2.5f, true, {1, 1, 2}},   // above
                                           SampleCase{{1, 3, 2}, 1.5f, false, {}},
                                           SampleCase{{7, 1, 0}, 3.0f, true, {4.5f, 1, 0}},  // beside
                                           SampleCase{{7, 1, 0}, 2.0f, false, {}},
                                           SampleCase{{-9, 1, -9}, 100.0f, true, {-4.5f, 1, -4.5f}},
                                           SampleCase{{1e9f, 0, 0}, 10.0f, false, {}}));

// ---------------------------------------------------------------- agents

class NavigationAgentTest : public NavigationTest {
 protected:
  // The position is set before the component is added, so the agent starts out where the test
  // wants it.
  NavMeshAgent* Agent(const Vector3& position) {
    GameObject* o = GameObject::Create("agent");
    o->GetTransform().SetPosition(position);
    return o->AddComponent<NavMeshAgent>();
  }
};

TEST_F(NavigationAgentTest, AgentWalksAroundTheObstacleAndStopsWithinTheStoppingDistance) {
  Ground({0, 0, 0}, {20, 0, 20});
  Footprint wall{{0, 1, 0}, {2, 2, 8}};
  Obstacle(wall);
  Build();
  NavMeshAgent* agent = Agent({-5, 0, 0});
  agent->stoppingDistance = 0.5f;
  ASSERT_TRUE(agent->IsOnNavMesh());

  const Vector3 goal{5, 0, 0};
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_EQ(agent->Destination(), goal);
  EXPECT_TRUE(agent->HasPath());
  // The path is planned within SetDestination itself, so it can be inspected before any frame has
  // run.
  EXPECT_FALSE(agent->PathPending());
  NavMeshPath expected;
  NavMesh::CalculatePath({-5, 0, 0}, goal, expected);
  // The remaining distance is measured along the path, not straight to the goal, which would be
  // only 10 here.
  EXPECT_NEAR(agent->RemainingDistance(), expected.Length(), 1e-4f);
  EXPECT_GT(agent->RemainingDistance(), 10.5f);

  const float length = expected.Length();
  float least = 1e9f, fastest = 0;
  // A negative value means not yet arrived. The clock reading stored here is later compared
  // directly with the travel time, so the world must not be stepped before this loop.
  double arrivedAt = -1;
  for (int frame = 0; frame < 60 * 10; ++frame) {
    world.Step();
    least = std::min(least, wall.DistanceTo(agent->GetTransform().Position()));
    fastest = std::max(fastest, math::Magnitude(agent->Velocity()));
    // Only the first halt is recorded. The first frame is left out so that an agent that has not
    // yet picked up speed is not taken for one that has arrived.
    if (arrivedAt < 0 && math::Magnitude(agent->Velocity()) == 0 && frame > 0) arrivedAt = Time::TimeAsDouble();
  }
  Vector3 at = agent->GetTransform().Position();
  EXPECT_LE(math::Distance(at, goal), 0.5f + 1e-3f);
  EXPECT_GE(math::Distance(at, goal), 0.5f - 0.05f);  // halts at the stopping distance, not on the point
  EXPECT_LE(agent->RemainingDistance(), 0.5f + 1e-3f);
  EXPECT_EQ(agent->Velocity(), Vector3(0.0f));
  EXPECT_EQ(agent->Destination(), goal);
  EXPECT_GE(least, 0.5f - 0.25f);
  // The agent must reach its full speed on the way and must not exceed it.
  EXPECT_NEAR(fastest, agent->speed, 1e-3f);
  // Walking at 3.5 with 8 to speed up and brake: about length / speed + speed / acceleration.
  EXPECT_GT(arrivedAt, (length - 0.5f) / agent->speed);
  // The path is about 14.4 long, so walking 13.9 of it at 3.5 takes some 3.97 seconds. Speeding up
  // and braking add 3.5 / 8 = 0.44, and 0.3 is left for turns and whole frames.
  EXPECT_LT(arrivedAt, (length - 0.5f) / agent->speed + agent->speed / agent->acceleration + 0.3);
  // It turned to face where it last walked: towards the goal, along the final leg.
  Vector3 lastLeg = math::Normalize(expected.corners.back() - expected.corners[expected.corners.size() - 2]);
  EXPECT_GT(math::Dot(agent->GetTransform().Forward(), lastLeg), 0.99f);

  // Pushed beyond the stopping distance, it walks back.
  agent->Move({-2, 0, 0});
  // Move shifts the agent but keeps its destination, so the distance left grows and the walk
  // resumes without another SetDestination.
  EXPECT_GT(agent->RemainingDistance(), 2.0f);
  world.StepSeconds(3);
  EXPECT_LE(math::Distance(agent->GetTransform().Position(), goal), 0.5f + 1e-3f);
}

TEST_F(NavigationAgentTest, StoppedAgentBrakesAndKeepsItsPathAndScaledTimeDrivesIt) {
  Ground({0, 0, 0}, {40, 0, 40});
  Build();
  NavMeshAgent* agent = Agent({-15, 0, 0});
  ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
  world.StepSeconds(1);
  float x = agent->GetTransform().Position().x;
  // Reaching 3.5 at a rate of 8 costs about 0.77 of the 3.5 a full second would cover, leaving
  // some 2.7 walked, safely above 2.
  EXPECT_GT(x, -15 + 2.0f);
  agent->isStopped = true;
  world.StepSeconds(1);  // brakes at 8 from 3.5: under half a unit more
  // The braking distance is the speed squared over twice the acceleration, 12.25 / 16 or about
  // 0.77, hence a bound of 1.
  EXPECT_LT(agent->GetTransform().Position().x - x, 1.0f);
  EXPECT_EQ(agent->Velocity(), Vector3(0.0f));
  EXPECT_TRUE(agent->HasPath());

  agent->isStopped = false;
  // The agent is free to walk again, so the scale of zero is the only thing that can hold it. The
  // comparison below is exact because no scaled time passes at all.
  Time::SetTimeScale(0);
  x = agent->GetTransform().Position().x;
  world.StepSeconds(1);
  EXPECT_EQ(agent->GetTransform().Position().x, x);
  // The time scale is static, not part of the agent, so it is put back before going on.
  Time::SetTimeScale(1);

  agent->ResetPath();
  EXPECT_FALSE(agent->HasPath());
  EXPECT_EQ(agent->RemainingDistance(), 0.0f);
  // Without a path the destination reads as the agent's own position.
  EXPECT_EQ(agent->Destination(), agent->GetTransform().Position());
}

TEST_F(NavigationAgentTest, AgentJoinsARebuiltMeshReplansAndIsClampedByItsEdges) {
  Ground({0, 0, 0}, {20, 0, 20});
  NavMeshAgent* agent = Agent({-5, 0.2f, 0});
  world.Step();
  EXPECT_FALSE(agent->IsOnNavMesh()) << "no mesh yet";
  // Without a mesh the request is refused; it is not kept for later, so the test has to ask again
  // after building.
  EXPECT_FALSE(agent->SetDestination({5, 0, 0}));

  Build();
  // An agent created before the mesh is found to be on it as soon as it is built, although it
  // hovers 0.2 above the surface.
  EXPECT_TRUE(agent->IsOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  EXPECT_EQ(agent->GetTransform().Position().y, 0.0f);  // snapped onto the surface
  EXPECT_EQ(agent->Path().corners.size(), 2u);

  // A wall appears across its way: the rebuilt mesh makes it plan around it.
  Footprint wall{{0, 1, 0}, {2, 2, 8}};
  Obstacle(wall);
  NavMesh::Build();
  // Replanning after a rebuild happens in the agent's own update, so one step is needed before the
  // new path shows; no new SetDestination is.
  world.Step();
  EXPECT_GT(agent->Path().corners.size(), 2u);
  float least = 1e9f;
  for (int i = 0; i < 60 * 6; ++i) {
    world.Step();
    least = std::min(least, wall.DistanceTo(agent->GetTransform().Position()));
  }
  EXPECT_GE(least, 0.25f);
  EXPECT_LE(math::Distance(agent->GetTransform().Position(), {5, 0, 0}), 1e-3f);

  agent->Move({100, 0, 0});  // stops at the rim, less the radius
  EXPECT_NEAR(agent->GetTransform().Position().x, 9.5f, 1e-3f);
  // A warp to a point off the mesh is refused, whereas Move above was clamped to the edge. A warp
  // that succeeds drops the path.
  EXPECT_FALSE(agent->Warp({50, 0, 0}));
  EXPECT_TRUE(agent->Warp({-3, 0, 3}));
  EXPECT_EQ(agent->GetTransform().Position(), Vector3(-3, 0, 3));
  EXPECT_FALSE(agent->HasPath());

  agent->SetEnabled(false);
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({0, 0, 5}));
}

TEST_F(NavigationAgentTest, TheSameDestinationKeepsThePathUntilTheMeshOrTheSightLineChanges) {
  Ground({0, 0, 0}, {20, 0, 20});
  Obstacle({{0, 1, 0}, {2, 2, 8}});
  Build();
  NavMeshAgent* agent = Agent({-5, 0, 0});
  const Vector3 goal{5, 0, 0};
  ASSERT_TRUE(agent->SetDestination(goal));
  // The agent has to leave its starting point first; otherwise a path that was kept and one
  // planned anew would both begin where it stands.
  world.StepSeconds(0.5);
  const std::vector<Vector3> planned = agent->Path().corners;
  const Vector3 corner = agent->SteeringTarget();
  ASSERT_GT(planned.size(), 2u);
  // A path begins where it was planned, so this is true only if planning happened at the agent's
  // present position.
  auto plannedFromHere = [&] {
    return math::Distance(agent->Path().corners.front(), agent->GetTransform().Position()) < 1e-4f;
  };

  // Handed the same point, or one a hair off, it keeps the path and its place on it.
  const Vector3 nearly = goal + Vector3(0.005f, 0, 0);
  ASSERT_TRUE(agent->SetDestination(nearly));
  EXPECT_EQ(agent->Path().corners, planned);
  EXPECT_EQ(agent->SteeringTarget(), corner);
  // The new point is still taken over as the destination, even though the corners are those
  // planned for the old one.
  EXPECT_EQ(agent->Destination(), nearly);

  // Another point: planned afresh from where it stands.
  ASSERT_TRUE(agent->SetDestination({5, 0, 1}));
  EXPECT_TRUE(plannedFromHere());
  ASSERT_TRUE(agent->SetDestination(goal));
  // The sign of its z tells which end of the wall the agent means to pass, and the agent is then
  // put on the opposite side of z.
  const Vector3 target = agent->SteeringTarget();

  // Put behind the wall, out of sight of the corner it headed for: planned again.
  agent->GetTransform().SetPosition({3, 0, target.z > 0 ? -3.0f : 3.0f});
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_TRUE(plannedFromHere());
  // At x = 3 the agent is already past the wall, which blocks only up to 1.5, so the new path is
  // one straight leg.
  EXPECT_EQ(agent->Path().corners.size(), 2u);

  // The mesh rebuilt: planned again, though nothing else changed.
  world.StepSeconds(0.2);
  // The short walk before this matters: it takes the agent off the start of its path, so that only
  // a fresh plan can satisfy the check.
  NavMesh::Build();
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_TRUE(plannedFromHere());
}

// ---------------------------------------------------------------- data files

TEST_F(NavigationTest, SurfacesObstaclesAndAgentsAreAuthoredInDataFiles) {
  // The types must be registered before the scene is loaded, as the "$type" names in it are looked
  // up among them.
  RegisterEngineTypes();
  // The folder is declared outside the inner block, so it outlives the world that reads from it.
  const testing_support::TempFolder root("navigation-tests");
  std::filesystem::create_directories(root.path() / "Scenes");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is loaded.
  std::ofstream(root.path() / "Scenes" / "Yard.json") << R"({"kind": "scene", "objects": [
    {"name": "ground", "scale": [20, 1, 20], "components": [{"$type": "Engine.NavMeshSurface, Engine"}]},
    {"name": "deck", "position": [30, 0, 0], "components": [
      {"$type": "Engine.BoxCollider, Engine", "size": [4, 0, 4]},
      {"$type": "Engine.NavMeshSurface, Engine"}]},
    {"name": "rock", "position": [0, 0, 0], "components": [
      {"$type": "Engine.NavMeshObstacle, Engine", "center": [0, 0.5, 0], "size": [2, 1, 6]}]},
    {"name": "walker", "position": [-5, 0, 0], "components": [
      {"$type": "Engine.NavMeshAgent, Engine", "speed": 2, "angularSpeed": 90, "acceleration": 4,
       "stoppingDistance": 0.25, "autoBraking": false}]}
  ]})";
  {
    WorldSettings settings;
    settings.assetsRoot = root;
    World w(settings);
    DataFiles files(w);
    files.LoadSceneInto("Scenes/Yard", *w.ActiveScene());
    // The loaded objects are committed before they are looked up by name and before the mesh is
    // built from them.
    w.CommitBatch();
    auto* agent = w.FindObject("walker")->GetComponent<NavMeshAgent>();
    EXPECT_EQ(agent->speed, 2.0f);
    EXPECT_EQ(agent->angularSpeed, 90.0f);
    EXPECT_EQ(agent->acceleration, 4.0f);
    EXPECT_EQ(agent->stoppingDistance, 0.25f);
    EXPECT_FALSE(agent->autoBraking);
    EXPECT_EQ(w.FindObject("rock")->GetComponent<NavMeshObstacle>()->Size(), Vector3(2, 1, 6));

    NavMesh::Build();
    NavMeshHit hit;
    // A unit box scaled by 20 reaches x = 10, so the mesh ends at 9.5 and 9.4 lies just inside.
    // The tiny range turns the query into a test of whether the point itself is on the mesh.
    EXPECT_TRUE(NavMesh::SamplePosition({9.4f, 0.5f, 0}, hit, 0.01f));  // the scaled unit box, top at 0.5
    EXPECT_TRUE(NavMesh::SamplePosition({31.4f, 0, 1.4f}, hit, 0.01f));  // the collider's box
    // The deck spans x from 28 to 32 and is walkable to 31.5, so 31.4 above is on it and 32.4 is
    // past its edge.
    EXPECT_FALSE(NavMesh::SamplePosition({32.4f, 0, 0}, hit, 0.01f));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    // More than two corners show that the rock read from the file really blocks the straight way.
    EXPECT_GT(path.corners.size(), 2u);
    EXPECT_TRUE(agent->SetDestination({5, 0, 0}));
  }
}

}  // namespace
