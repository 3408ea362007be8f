// A frame of a level at the size of a real one, from the game's own components: units
// walking back and forth across the level, moved by character controllers (with the
// game's gravity and pushing) or by navigation agents; 50 floors, each a solid block
// with an items container and an interaction zone; 20 items flying between floors and
// units. Per-unit cost should stay flat from 10 to 1,000 units.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "economy/containers/ItemsContainers.h"
#include "economy/flight/TradeItemContainer.h"
#include "economy/zones/InteractionZone.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/World.h"
#include "units/movement/CharacterControllerPhysics.h"
#include "units/movement/MovementStrategies.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

constexpr int kFloors = 50;
constexpr int kFlights = 20;
constexpr float kSpeed = 3.5f;

enum class Movement { CharacterController, Navigation };

// Walks between two points with one of the game's movement strategies, as the units'
// destination handlers do.
class Walker : public engine::Component {
 public:
  std::shared_ptr<units::IMovementBehaviour> movement;
  Movement kind = Movement::CharacterController;
  Vector3 ends[2]{Vector3(0.0f), Vector3(0.0f)};
  int heading = 1;

 protected:
  void Update() override {
    Vector3 offset = ends[heading] - GetTransform().Position();
    offset.y = 0;
    if (engine::math::Magnitude(offset) < 0.5f) heading = 1 - heading;
    // The character controller moves one step per call; the agent takes a speed.
    float speed = kind == Movement::CharacterController ? kSpeed * engine::Time::DeltaTime() : kSpeed;
    movement->MoveToPoint(ends[heading], speed);
  }
};

struct Level {
  Level(int unitCount, Movement kind) {
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-48, 48);

    auto* ground = GameObject::Create("ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({110, 1, 110});
    ground->AddComponent<engine::NavMeshSurface>()->SetSize({100, 0, 100});

    // Floors in a 10 x 5 field; each a block, its container and a zone in front of it.
    for (int i = 0; i < kFloors; ++i) {
      auto* floor = GameObject::Create("floor");
      floor->GetTransform().SetPosition({-45.0f + 10.0f * static_cast<float>(i % 10), 1.5f, -40.0f + 20.0f * static_cast<float>(i / 10)});
      floor->AddComponent<engine::BoxCollider>()->SetSize({4, 3, 4});
      floor->AddComponent<engine::NavMeshObstacle>()->SetSize({4, 3, 4});
      floor->AddComponent<economy::MonoItemsContainer>();
      auto* zone = GameObject::Create("zone");
      zone->GetTransform().SetParent(&floor->GetTransform(), false);
      zone->GetTransform().SetLocalPosition({0, -0.5f, 3.5f});
      auto* trigger = zone->AddComponent<engine::BoxCollider>();
      trigger->SetSize({3, 2, 3});
      trigger->SetIsTrigger(true);
      zone->AddComponent<economy::InteractionZone>();
      floors.push_back(floor);
    }
    if (kind == Movement::Navigation) engine::NavMesh::Build();

    for (int i = 0; i < unitCount; ++i) {
      auto* unit = GameObject::Create("unit");
      Vector3 start{coordinate(random), 0, coordinate(random)};
      Vector3 end{coordinate(random), 0, coordinate(random)};
      auto* walker = unit->AddComponent<Walker>();
      walker->kind = kind;
      walker->ends[0] = start;
      walker->ends[1] = end;
      if (kind == Movement::CharacterController) {
        unit->GetTransform().SetPosition(start + Vector3(0, 1, 0));
        auto* controller = unit->AddComponent<engine::CharacterController>();
        controller->SetRadius(0.3f);
        controller->SetHeight(1.8f);
        unit->AddComponent<units::CharacterControllerPhysics>();
        walker->movement = std::make_shared<units::CharacterControllerMovement>(Ref<engine::CharacterController>(controller));
      } else {
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(start, hit, 5.0f)) start = hit.position;
        unit->GetTransform().SetPosition(start);
        walker->ends[0] = start;
        auto* agent = unit->AddComponent<engine::NavMeshAgent>();
        walker->movement = std::make_shared<units::NavMeshMovement>(Ref<engine::NavMeshAgent>(agent), 360.0f, 0.5f);
      }
      unitsMade.push_back(unit);
    }

    // Items carried from a floor to a unit, sent again on arrival.
    for (int i = 0; i < kFlights; ++i) {
      auto* carrier = GameObject::Create("carrier");
      auto* flight = carrier->AddComponent<economy::TradeItemContainer>();
      carriers.push_back(flight);
    }
    world.Step();
    for (int i = 0; i < kFlights; ++i) Send(i);
  }

  void Send(int i) {
    economy::TradeItemContainer* carrier = carriers[static_cast<std::size_t>(i)];
    GameObject* from = floors[static_cast<std::size_t>(i) % floors.size()];
    GameObject* to = unitsMade.empty() ? floors[(static_cast<std::size_t>(i) + 7) % floors.size()]
                                       : unitsMade[static_cast<std::size_t>(i) % unitsMade.size()];
    carrier->GetTransform().SetPosition(from->GetTransform().Position());
    carrier->Trade(Ref<engine::Transform>(&from->GetTransform()), Ref<engine::Transform>(&to->GetTransform()),
                   [this, i] { Send(i); });
  }

  engine::World world;
  std::vector<GameObject*> floors;
  std::vector<GameObject*> unitsMade;
  std::vector<economy::TradeItemContainer*> carriers;
};

void BM_LevelFrame(benchmark::State& state) {
  const int unitCount = static_cast<int>(state.range(0));
  const auto kind = state.range(1) == 0 ? Movement::CharacterController : Movement::Navigation;
  Level level(unitCount, kind);
  level.world.StepFrames(30);
  for (auto _ : state) level.world.Step();
  state.SetLabel(kind == Movement::CharacterController ? "character controllers" : "navigation");
  state.counters["per unit"] = benchmark::Counter(static_cast<double>(state.iterations()) * unitCount,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelFrame)->ArgsProduct({{10, 100, 200, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
