// Hot paths of the engine layer: a frame with many updating components, event
// dispatch per listener (beside a plain delegate vector), and an attributable's JSON
// written and read back.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/RegisterTypes.h"
#include "fundamentals/attributes/Tags.h"

namespace {

// An update this small leaves the engine's own cost per component as the main thing measured.
class Spinner : public engine::Component {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += engine::Time::DeltaTime(); }
};

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < state.range(0); ++i) engine::GameObject::Create("spinner")->AddComponent<Spinner>();
  // One frame runs before the timed loop, so work done only on the first frame of new components
  // is not counted.
  world.Step();
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(100)->Arg(1000)->Arg(10000);

// Shared by both dispatch benchmarks, so their difference comes from the way On is reached and not
// from what it does.
struct Listener : engine::Trackable {
  long sum = 0;
  void On(int v) { sum += v; }
};

void BM_EventDispatch(benchmark::State& state) {
  engine::Event<int> event;
  std::vector<std::unique_ptr<Listener>> listeners;
  for (int i = 0; i < state.range(0); ++i) {
    // Each listener is allocated separately, so the pointer given to the event stays valid when
    // the vector grows and moves its elements.
    listeners.push_back(std::make_unique<Listener>());
    event.Subscribe<&Listener::On>(listeners.back().get());
  }
  for (auto _ : state) event.Raise(1);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventDispatch)->Arg(1)->Arg(10)->Arg(100);

// The reference for BM_EventDispatch: a plain vector of (function pointer, instance)
// delegates, with none of the event's promises. The goal is within 2x of it.
void BM_EventDispatchReferencePlainDelegates(benchmark::State& state) {
  // The instance is untyped so that one struct could serve listeners of different classes; the
  // function stored beside it must cast back to the right one.
  struct Plain {
    void (*fn)(void*, int);
    void* instance;
  };
  std::vector<Plain> delegates;
  std::vector<std::unique_ptr<Listener>> listeners;
  for (int i = 0; i < state.range(0); ++i) {
    listeners.push_back(std::make_unique<Listener>());
    // A lambda without captures converts to a plain function pointer, so a call costs one indirect
    // jump and no allocation.
    delegates.push_back({[](void* l, int v) { static_cast<Listener*>(l)->On(v); }, listeners.back().get()});
  }
  // Letting the array's address escape, together with ClobberMemory in the loop, makes the
  // compiler assume the delegates may change, so it must reload them and really store the sums.
  benchmark::DoNotOptimize(delegates.data());
  for (auto _ : state) {
    for (const Plain& d : delegates) d.fn(d.instance, 1);
    benchmark::ClobberMemory();
  }
  // Items are listener calls, as in BM_EventDispatch: 100 listeners give 100 items per iteration,
  // so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventDispatchReferencePlainDelegates)->Arg(1)->Arg(10)->Arg(100);

// Four rounds of three calls make twelve AddAttribute calls, spread over three tags and three
// attribute types.
std::shared_ptr<fundamentals::Attributable> MakeAttributable() {
  auto a = std::make_shared<fundamentals::Attributable>();
  for (int i = 0; i < 4; ++i) {
    a->AddAttribute<fundamentals::DynamicsTag, fundamentals::IntAttribute>(nullptr, std::make_shared<fundamentals::IntAttribute>());
    a->AddAttribute<fundamentals::StaticsTag, fundamentals::LevelAttribute>(nullptr, std::make_shared<fundamentals::LevelAttribute>());
    a->AddAttribute<fundamentals::CharacteristicsTag, fundamentals::CapacityAttribute>(
        nullptr, std::make_shared<fundamentals::CapacityAttribute>());
  }
  return a;
}

// Types are registered before the first write, since the text carries type names. Each iteration
// writes the same source object and reads a new one from the text, so the time covers both
// directions.
void BM_AttributableJsonRoundTrip(benchmark::State& state) {
  fundamentals::RegisterTypes();
  auto a = MakeAttributable();
  for (auto _ : state) {
    std::string text = engine::ToJsonText(a, engine::TypeNames::All);
    auto back = engine::FromJson<std::shared_ptr<fundamentals::Attributable>>(text);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_AttributableJsonRoundTrip);

}  // namespace
