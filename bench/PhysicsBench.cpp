// Physics step cost: trigger detection over many colliders with a few moving bodies,
// solid contacts among many falling and sliding bodies in a walled yard, and the
// nearest-hit ray cast that cameras make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Static triggers and solids spread over a level-sized area, as item heaps, floors
// and zones are.
void FillLevel(int colliders, std::mt19937& rng) {
  std::uniform_real_distribution<float> pos(-60, 60), height(0, 12), size(0.5f, 3);
  for (int i = 0; i < colliders; ++i) {
    GameObject* o = GameObject::Create("static");
    o->GetTransform().SetPosition({pos(rng), height(rng), pos(rng)});
    if (i % 2) {
      auto* box = o->AddComponent<engine::BoxCollider>();
      box->SetSize({size(rng), size(rng), size(rng)});
      box->SetIsTrigger(i % 4 == 1);
    } else {
      auto* sphere = o->AddComponent<engine::SphereCollider>();
      sphere->SetRadius(size(rng) * 0.5f);
      sphere->SetIsTrigger(true);
    }
  }
}

void BM_TriggerStep(benchmark::State& state) {
  engine::World world;
  std::mt19937 rng(3);
  FillLevel(static_cast<int>(state.range(0)), rng);
  std::vector<engine::Rigidbody*> bodies;
  std::uniform_real_distribution<float> pos(-60, 60);
  for (int i = 0; i < state.range(1); ++i) {
    GameObject* o = GameObject::Create("unit");
    o->GetTransform().SetPosition({pos(rng), 1, pos(rng)});
    o->AddComponent<engine::CapsuleCollider>();
    auto* body = o->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    bodies.push_back(body);
  }
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  float angle = 0;
  for (auto _ : state) {
    angle += 0.01f;
    for (std::size_t i = 0; i < bodies.size(); ++i)
      bodies[i]->MovePosition(bodies[i]->Position() + Vector3(std::cos(angle + i), 0, std::sin(angle + i)) * 0.1f);
    physics.Step(0.02f);
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
  state.counters["contacts"] = static_cast<double>(physics.TriggerContactCount());
}
BENCHMARK(BM_TriggerStep)
    ->Args({100, 4})
    ->Args({500, 4})
    ->Args({2000, 4})
    ->Args({2000, 50})
    ->Unit(benchmark::kMicrosecond);

// Bodies dropped in a heap onto a ground box inside four walls, pushed about so that
// they keep meeting each other and the walls (as pickups and machines do).
void BM_SolidBodiesStep(benchmark::State& state) {
  engine::World world;
  std::mt19937 rng(9);
  auto solid = [](const char* name, Vector3 position, Vector3 size) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetPosition(position);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
  };
  solid("ground", {0, -0.5f, 0}, {40, 1, 40});
  solid("wall", {20.5f, 1.5f, 0}, {1, 3, 42});
  solid("wall", {-20.5f, 1.5f, 0}, {1, 3, 42});
  solid("wall", {0, 1.5f, 20.5f}, {42, 3, 1});
  solid("wall", {0, 1.5f, -20.5f}, {42, 3, 1});
  FillLevel(200, rng);  // the level's own triggers and solids
  std::vector<engine::Rigidbody*> bodies;
  std::uniform_real_distribution<float> pos(-19, 19), up(0.5f, 6);
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* o = GameObject::Create("body");
    o->GetTransform().SetPosition({pos(rng), up(rng), pos(rng)});
    if (i % 2)
      o->AddComponent<engine::BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    else
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    bodies.push_back(o->AddComponent<engine::Rigidbody>());
  }
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  std::uniform_real_distribution<float> push(-3, 3);
  int step = 0;
  for (auto _ : state) {
    if (++step % 25 == 0)
      for (engine::Rigidbody* body : bodies) body->AddForce({push(rng), 0, push(rng)}, engine::ForceMode::VelocityChange);
    physics.Step(0.02f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SolidBodiesStep)->Arg(10)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  engine::World world;
  std::mt19937 rng(5);
  FillLevel(static_cast<int>(state.range(0)), rng);
  std::uniform_real_distribution<float> pos(-60, 60);
  for (auto _ : state) {
    Vector3 target{pos(rng), 0, pos(rng)};
    Vector3 origin{0, 30, -40};
    benchmark::DoNotOptimize(engine::Physics::Raycast(origin, target - origin));
  }
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
