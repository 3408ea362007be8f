#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdint>
#include <memory>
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

// `tasks` routines, each waiting for the next frame in a loop; one frame per iteration.
void BM_NextFrameWait(benchmark::State& state) {
  Scheduler::Instance().Reset();
  std::int64_t resumes = 0;
  std::vector<Task<void>> loops;
  for (int i = 0; i < state.range(0); ++i) loops.push_back(EveryFrame(resumes));
  for (auto _ : state) Scheduler::Instance().RunFrame();
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(resumes);
}
BENCHMARK(BM_NextFrameWait)->Arg(1)->Arg(100);

// The reference for BM_NextFrameWait: a bare queue of coroutine handles that a frame
// swaps out and resumes. The goal is within 1.5x of it.
struct BareQueue {
  std::vector<std::coroutine_handle<>> waiting, running;
  void RunFrame() {
    running.swap(waiting);
    for (std::coroutine_handle<> h : running) h.resume();
    running.clear();
  }
};
struct BareRoutine {
  struct promise_type {
    BareRoutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};
struct BareNextFrame {
  BareQueue& queue;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { queue.waiting.push_back(h); }
  void await_resume() const noexcept {}
};
BareRoutine BareEveryFrame(BareQueue& queue, std::int64_t& resumes) {
  for (;;) {
    co_await BareNextFrame{queue};
    ++resumes;
  }
}

void BM_NextFrameWaitReferenceBareQueue(benchmark::State& state) {
  BareQueue queue;
  std::int64_t resumes = 0;
  std::vector<BareRoutine> loops;
  for (int i = 0; i < state.range(0); ++i) loops.push_back(BareEveryFrame(queue, resumes));
  for (auto _ : state) queue.RunFrame();
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(resumes);
  for (BareRoutine& r : loops) r.handle.destroy();
}
BENCHMARK(BM_NextFrameWaitReferenceBareQueue)->Arg(1)->Arg(100);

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
