// Many animators playing one controller, as when every visitor of a level carries
// one: a frame evaluates all their state machines, with transitions coming and going
// and a looping clip's event firing on each.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/events/InspectorEvent.h"
#include "engine/runtime/World.h"

namespace {

class Footsteps : public engine::Component {
 public:
  int steps = 0;
  void Step() { ++steps; }
};

engine::AnimatorTransition On(const char* destination, engine::AnimatorConditionMode mode) {
  engine::AnimatorTransition t;
  t.destination = destination;
  t.duration = 0.1f;
  t.conditions = {{mode, "MovementSpeed", 0.5f}};
  return t;
}

void BM_FrameWithAnimatorsPlayingAController(benchmark::State& state) {
  engine::InspectorEvent::RegisterMethod<&Footsteps::Step>("Step");
  engine::World world;
  engine::AnimationClip walk("Walk", 0.6f, true, {{0.3f, "Step", {}}});
  engine::AnimatorController controller;
  engine::AnimatorParameter speed;
  speed.name = "MovementSpeed";
  controller.parameters = {speed};
  engine::AnimatorLayer layer;
  engine::AnimatorState idle;
  idle.name = "Idle";
  idle.transitions = {On("Walk", engine::AnimatorConditionMode::Greater)};
  engine::AnimatorState walking;
  walking.name = "Walk";
  walking.clip = engine::Ref<engine::AnimationClip>(walk);
  walking.transitions = {On("Idle", engine::AnimatorConditionMode::Less)};
  layer.states = {idle, walking};
  controller.layers = {layer};
  controller.Validate();

  std::vector<engine::Animator*> animators;
  for (int i = 0; i < state.range(0); ++i) {
    engine::GameObject* visitor = engine::GameObject::Create("Visitor");
    visitor->AddComponent<Footsteps>();
    auto* animator = visitor->AddComponent<engine::Animator>();
    animator->SetController(engine::Ref<engine::AnimatorController>(controller));
    animators.push_back(animator);
  }
  world.Step();
  long frame = 0;
  for (auto _ : state) {
    // A tenth of the visitors start or stop walking each frame.
    for (std::size_t i = static_cast<std::size_t>(frame % 10); i < animators.size(); i += 10)
      animators[i]->SetFloat("MovementSpeed", animators[i]->GetFloat("MovementSpeed") > 0.5f ? 0.0f : 1.0f);
    world.Step();
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithAnimatorsPlayingAController)->Arg(100)->Arg(1000)->Arg(5000);

}  // namespace
