// The per-frame cost of a continuous interplay provider: every object inside its
// trigger is offered to the controller each frame, and a transfer behaviour that is
// waiting (for its delay or its assets) must turn the call down at once.
#include <benchmark/benchmark.h>

#include <memory>

#include "economy/RegisterTypes.h"
#include "economy/containers/SimpleItemProviders.h"
#include "economy/interplay/InterplayController.h"
#include "economy/interplay/ItemsTransferBehaviours.h"
#include "engine/runtime/World.h"

namespace {

void BM_InterplayWhileTheBehaviourWaits(benchmark::State& state) {
  economy::RegisterTypes();
  engine::World world;
  auto* controller = engine::GameObject::Create("Heap")->AddComponent<economy::InterplayController>();
  auto* heap = controller->GetGameObject().AddComponent<economy::SimpleItemProvider>();
  auto behaviour = std::make_shared<economy::ItemsProvidingBehaviour>();
  behaviour->_provider = engine::Ref<economy::IItemProvider>(heap);
  behaviour->_itemsToTransmit.push_back(std::make_shared<economy::ItemAttribute>("Bricks"));
  behaviour->_executing = true;
  controller->SetBehaviour(typeid(economy::SimpleItemReceiver), behaviour);
  auto* player = engine::GameObject::Create("Player")->AddComponent<economy::SimpleItemReceiver>();
  for (auto _ : state) controller->Interplay(*player);
}
BENCHMARK(BM_InterplayWhileTheBehaviourWaits);

}  // namespace
