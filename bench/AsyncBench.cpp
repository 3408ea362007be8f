#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/Wait.h"

namespace {

using engine::NextFrame;
using engine::Scheduler;
using engine::Task;

Task<void> EveryFrame(std::int64_t& resumes) {
  for (;;) {
    co_await NextFrame();
    ++resumes;
  }
}

// One wait registered, tested, resumed and registered again per RunFrame.
void BM_AsyncResumeThroughScheduler(benchmark::State& state) {
  Scheduler::Instance().Reset();
  std::int64_t resumes = 0;
  Task<void> loop = EveryFrame(resumes);
  for (auto _ : state) Scheduler::Instance().RunFrame();
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(resumes);
}
BENCHMARK(BM_AsyncResumeThroughScheduler);

Task<int> Ready(int v) { co_return v; }

Task<int> SumOfReady(int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += co_await Ready(i);
  co_return sum;
}

// Awaits of tasks that finish in their eager start: no suspension at all.
void BM_AsyncSynchronousAwaitChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Task<int> task = SumOfReady(n);
    benchmark::DoNotOptimize(task.Result());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AsyncSynchronousAwaitChain)->Arg(1000);

Task<int> Leaf() {
  co_await NextFrame();
  co_return 0;
}
Task<int> Link(Task<int>& previous) { co_return co_await previous + 1; }

// A chain of tasks awaiting each other that all finish in one RunFrame.
void BM_AsyncChainFinishingInOneFrame(benchmark::State& state) {
  Scheduler::Instance().Reset();
  const int n = static_cast<int>(state.range(0));
  std::vector<Task<int>> chain;
  chain.reserve(n + 1);
  for (auto _ : state) {
    chain.clear();
    chain.push_back(Leaf());
    for (int i = 0; i < n; ++i) chain.push_back(Link(chain.back()));
    Scheduler::Instance().RunFrame();
    benchmark::DoNotOptimize(chain.back().Result());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AsyncChainFinishingInOneFrame)->Arg(1000);

}  // namespace
