#pragma once
// Waits for coroutines: co_await NextFrame(), Seconds(0.5f), Until(test), ...
//
// Promises (each wait optionally takes a CancellationToken; see Cancellation.h):
// - A wait never completes within the call that starts it: the first time it can be
//   due is the next RunFrame (RunFixedStep for NextFixedStep), even when it was started
//   from a coroutine resumed by the current one.
// - Waits due in the same run resume in the order they were registered.
// - NextFrame(): the next RunFrame. Frames(n): the n-th RunFrame from now; n <= 0 is
//   treated as 1, the same as NextFrame(). These and NextFixedStep only count runs:
//   they sit in a plain list, with no test called per run, and a run resumes them
//   without reading them.
// - NextFixedStep(): the next RunFixedStep.
// - Seconds(s): adds TimeState::deltaTime of every RunFrame after the start and resumes
//   in the first one where the sum reaches s; with a time scale of 0 it does not move.
//   s <= 0 resumes at the next RunFrame. UnscaledSeconds uses unscaledDeltaTime.
//   Milliseconds(ms) is Seconds(ms / 1000).
// - Until(test) resumes in the first RunFrame where test() is true, While(test) in the
//   first where it is false. The test runs once per RunFrame, never in the starting
//   call. If it throws, the exception is thrown into the waiting coroutine. A test must
//   not destroy the coroutine that waits on it.
// - Name a predicate that owns captures before awaiting it (see Task.h for the
//   compiler trap); passing such a lambda as a temporary does not compile.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/async/Cancellation.h"
#include "engine/async/Scheduler.h"

namespace engine {
namespace detail {

// The next run, without a token: it holds no more than its entry.
template <WaitClock Clock>
class NextRunWait final : public CountedWait {
 public:
  NextRunWait() = default;
  bool await_ready() { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    SuspendOn<Clock>(awaiting);
  }
  void await_resume() { Resumed(); }
};
using NextFrameWait = NextRunWait<WaitClock::Frame>;
using FixedStepWait = NextRunWait<WaitClock::FixedStep>;

// A number of runs, with or without a token (kept for the length of the wait).
template <WaitClock Clock, bool kToken>
class RunCountClockWait final : public RunCountWait {
 public:
  explicit RunCountClockWait(int runs)
    requires(!kToken)
      : RunCountWait(runs, nullptr, Clock == WaitClock::Frame) {}
  RunCountClockWait(int runs, CancellationToken token)
    requires(kToken)
      : RunCountWait(runs, StateOf(token), Clock == WaitClock::Frame), token_(std::move(token)) {}

  bool await_ready() { return kToken && StartCancelled(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    SuspendOn<Clock>(awaiting);
  }
  void await_resume() { ResumeOrThrow(); }

 private:
  struct NoToken {};
  [[no_unique_address]] std::conditional_t<kToken, CancellationToken, NoToken> token_;
};
using FrameWait = RunCountClockWait<WaitClock::Frame, false>;
using CancellableFrameWait = RunCountClockWait<WaitClock::Frame, true>;
using CancellableFixedStepWait = RunCountClockWait<WaitClock::FixedStep, true>;

class TimeWait final : public WaitNode {
 public:
  TimeWait(double seconds, bool unscaled, CancellationToken token)
      : WaitNode(std::move(token)), seconds_(seconds), unscaled_(unscaled) {}
  bool await_ready() { return CancelledAtStart(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    elapsed_ = 0;
    Register(awaiting, WaitClock::Frame);
  }
  void await_resume() { Finish(); }

 private:
  bool Poll(std::uint64_t) override;
  double seconds_;
  double elapsed_ = 0;  // double, so a sum of frame times reaches round targets
  bool unscaled_;
};

class PredicateWait final : public WaitNode {
 public:
  PredicateWait(std::function<bool()> test, bool until, CancellationToken token)
      : WaitNode(std::move(token)), test_(std::move(test)), until_(until) {
    if (!test_) throw std::invalid_argument("A wait needs a test");
  }
  bool await_ready() { return CancelledAtStart(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    Register(awaiting, WaitClock::Frame);
  }
  void await_resume() { Finish(); }

 private:
  bool Poll(std::uint64_t) override { return test_() == until_; }
  std::function<bool()> test_;
  bool until_;
};

template <class F>
constexpr bool kSafePredicateArgument =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

template <class F>
concept PredicateCallable =
    std::is_invocable_r_v<bool, std::remove_reference_t<F>&> && !std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>>;

}  // namespace detail

// Without a token the awaiter holds none to move or free: these are the cheapest waits.
inline detail::NextFrameWait NextFrame() { return {}; }
inline detail::CancellableFrameWait NextFrame(CancellationToken token) {
  return detail::CancellableFrameWait(1, std::move(token));
}
inline detail::FrameWait Frames(int n) { return detail::FrameWait(n); }
inline detail::CancellableFrameWait Frames(int n, CancellationToken token) {
  return detail::CancellableFrameWait(n, std::move(token));
}
inline detail::FixedStepWait NextFixedStep() { return {}; }
inline detail::CancellableFixedStepWait NextFixedStep(CancellationToken token) {
  return detail::CancellableFixedStepWait(1, std::move(token));
}
inline detail::TimeWait Seconds(float s, CancellationToken token = {}) { return detail::TimeWait(s, false, std::move(token)); }
inline detail::TimeWait UnscaledSeconds(float s, CancellationToken token = {}) {
  return detail::TimeWait(s, true, std::move(token));
}
inline detail::TimeWait Milliseconds(int ms, CancellationToken token = {}) {
  return detail::TimeWait(ms / 1000.0, false, std::move(token));
}

inline detail::PredicateWait Until(std::function<bool()> test, CancellationToken token = {}) {
  return detail::PredicateWait(std::move(test), true, std::move(token));
}
inline detail::PredicateWait While(std::function<bool()> test, CancellationToken token = {}) {
  return detail::PredicateWait(std::move(test), false, std::move(token));
}

template <detail::PredicateCallable F>
detail::PredicateWait Until(F&& test, CancellationToken token = {}) {
  static_assert(detail::kSafePredicateArgument<F>,
                "Name a predicate that owns captures before awaiting it: g++ 12 destroys such a temporary twice");
  return detail::PredicateWait(std::function<bool()>(std::forward<F>(test)), true, std::move(token));
}
template <detail::PredicateCallable F>
detail::PredicateWait While(F&& test, CancellationToken token = {}) {
  static_assert(detail::kSafePredicateArgument<F>,
                "Name a predicate that owns captures before awaiting it: g++ 12 destroys such a temporary twice");
  return detail::PredicateWait(std::function<bool()>(std::forward<F>(test)), false, std::move(token));
}

}  // namespace engine
