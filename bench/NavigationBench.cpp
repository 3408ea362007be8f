// Navigation on a level-sized surface: 100 x 100 units with 36 obstacles, at the
// default cells of 0.25 (160 000 cells). Building, long path queries, ray casts,
// nearest points, and a frame of walking agents.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/runtime/World.h"

namespace {

using engine::Vector3;

// A 6 x 6 field of boxes of varied size and turn, 16 units apart.
void MakeLevel(float cellSize) {
  auto* ground = engine::GameObject::Create("ground");
  ground->AddComponent<engine::NavMeshSurface>()->SetSize({100, 0, 100});
  // A fixed seed gives the same sequence of sizes and turns on each run, so timings are taken on
  // the same level.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> size(2, 7), turn(0, 90);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      auto* o = engine::GameObject::Create("obstacle");
      // Centres run from -40 to 40 in steps of 16. A box is under 7 wide, so even turned it
      // reaches less than 5 from its centre; neighbours cannot touch, and agents can pass between
      // them.
      o->GetTransform().SetPosition({-40 + 16.0f * i, 1, -40 + 16.0f * j});
      o->GetTransform().SetEulerAngles({0, turn(random), 0});
      o->AddComponent<engine::NavMeshObstacle>()->SetSize({size(random), 2, size(random)});
    }
  // The cell size has to be set before Build, which is what turns the surface and obstacles into
  // the mesh.
  engine::NavMeshBuildSettings settings;
  settings.cellSize = cellSize;
  engine::NavMesh::SetBuildSettings(settings);
  engine::NavMesh::Build();
}

// Draws random points and keeps a pair only when both ends lie within 0.01 of the mesh, so points
// inside obstacles are rejected. Call it after MakeLevel: the loop ends only once enough pairs are
// found, so it needs walkable ground. The range of 48 stays 2 units inside the surface's edge.
std::vector<std::pair<Vector3, Vector3>> Pairs(int count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-48, 48);
  std::vector<std::pair<Vector3, Vector3>> pairs;
  while (static_cast<int>(pairs.size()) < count) {
    Vector3 a{coordinate(random), 0, coordinate(random)}, b{coordinate(random), 0, coordinate(random)};
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(a, hit, 0.01f) && engine::NavMesh::SamplePosition(b, hit, 0.01f))
      pairs.emplace_back(a, b);
  }
  return pairs;
}

// Benchmark arguments are integers, so the cell size is passed in hundredths: 25 means 0.25, or
// 400 x 400 cells, and 50 means 0.5, or 200 x 200. The build inside MakeLevel is not timed.
void BM_NavMeshBuild(benchmark::State& state) {
  engine::World world;
  MakeLevel(static_cast<float>(state.range(0)) / 100);
  for (auto _ : state) engine::NavMesh::Build();
  state.counters["cells"] = static_cast<double>(engine::NavMesh::WalkableCellCount());
}
BENCHMARK(BM_NavMeshBuild)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_NavMeshPathAcrossTheLevel(benchmark::State& state) {
  engine::World world;
  MakeLevel(static_cast<float>(state.range(0)) / 100);
  auto pairs = Pairs(64);
  engine::NavMeshPath path;
  std::size_t i = 0, corners = 0;
  for (auto _ : state) {
    // The index wraps around, so iteration 64 takes pair 0 again and the cost is averaged over the
    // same 64 routes.
    auto& [from, to] = pairs[i++ % pairs.size()];
    engine::NavMesh::CalculatePath(from, to, path);
    corners += path.corners.size();
  }
  // The total is divided by the number of iterations, giving the mean corners per path.
  state.counters["corners"] = benchmark::Counter(static_cast<double>(corners), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NavMeshPathAcrossTheLevel)->Arg(25)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_NavMeshRaycastAndSample(benchmark::State& state) {
  engine::World world;
  MakeLevel(0.25f);
  auto pairs = Pairs(64);
  engine::NavMeshHit hit;
  std::size_t i = 0;
  for (auto _ : state) {
    auto& [from, to] = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(engine::NavMesh::Raycast(from, to, hit));
    // The point is lifted one unit off the ground, within the search distance of 2, so the query
    // has a height difference to bridge. An iteration's time is the ray cast and this query
    // together.
    benchmark::DoNotOptimize(engine::NavMesh::SamplePosition(to + Vector3(0, 1, 0), hit, 2));
  }
}
BENCHMARK(BM_NavMeshRaycastAndSample)->Unit(benchmark::kMicrosecond);

void BM_FrameOfWalkingAgents(benchmark::State& state) {
  engine::World world;
  MakeLevel(0.25f);
  auto pairs = Pairs(static_cast<int>(state.range(0)));
  std::vector<engine::NavMeshAgent*> agents;
  for (auto& [from, to] : pairs) {
    auto* o = engine::GameObject::Create("agent");
    o->GetTransform().SetPosition(from);
    agents.push_back(o->AddComponent<engine::NavMeshAgent>());
  }
  world.Step();
  // True while an agent heads for its pair's second point, matching the destinations set just
  // below.
  std::vector<bool> outward(agents.size(), true);
  for (std::size_t k = 0; k < agents.size(); ++k) agents[k]->SetDestination(pairs[k].second);
  for (auto _ : state) {
    world.Step();
    // Back and forth, so every frame has walkers (and now and then a new path).
    for (std::size_t k = 0; k < agents.size(); ++k)
      if (agents[k]->RemainingDistance() < 0.01f) {
        // The flag is flipped first and then picks the target: on the first arrival true becomes
        // false, and the agent is sent back to its starting point.
        outward[k] = !outward[k];
        agents[k]->SetDestination(outward[k] ? pairs[k].second : pairs[k].first);
      }
  }
  // Items are agent frames, so 50 agents add 50 per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfWalkingAgents)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
