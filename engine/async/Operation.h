#pragma once
// AsyncOperation<T>: a completion source any number of coroutines can await (shared
// asset loads, scene loads).
//
// Promises:
// - It is a handle: copies refer to the same operation (compare equal), so it can be
//   kept in maps and handed to every requester. A default-constructed one is a new,
//   pending operation.
// - SetResult / SetException complete it once; completing it again throws
//   std::logic_error. Completing never resumes anyone inside the call: the coroutines
//   suspended on it resume in the first RunFrame that begins after it, in the order
//   they started awaiting.
// - Awaiting a completed operation continues synchronously with its result (a copy) or
//   rethrows its failure. Each awaiter sees the same result or failure.
// - Wait(token) awaits it with a CancellationToken; cancelling ends that wait only,
//   never the operation.
// - Progress() is a 0..1 share, clamped, and 1 once completed.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/async/Cancellation.h"
#include "engine/async/Scheduler.h"

namespace engine {
namespace detail {

struct OperationStateBase {
  bool done = false;
  float progress = 0;
  std::exception_ptr error;
  std::uint64_t doneInFrame = 0;  // Scheduler::FrameSerial() when completed

  // Throws std::logic_error when already completed.
  void MarkDone();
  void SetProgress(float share);
  void CheckResult() const;
};

template <class T>
struct OperationState : OperationStateBase {
  std::optional<T> value;
};
template <>
struct OperationState<void> : OperationStateBase {};

template <class T>
class OperationWait final : public WaitNode {
 public:
  OperationWait(std::shared_ptr<OperationState<T>> state, CancellationToken token)
      : WaitNode(std::move(token)), state_(std::move(state)) {}
  bool await_ready() { return CancelledAtStart() || state_->done; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    Register(awaiting, WaitClock::Frame);
  }
  T await_resume() {
    Finish();
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return *state_->value;
  }

 private:
  bool Poll(std::uint64_t serial) override { return state_->done && state_->doneInFrame < serial; }
  std::shared_ptr<OperationState<T>> state_;
};

template <class T>
class OperationHandle {
 public:
  OperationHandle() : state_(std::make_shared<OperationState<T>>()) {}

  bool IsDone() const { return state_->done; }
  bool IsFaulted() const { return state_->done && state_->error; }
  float Progress() const { return state_->progress; }
  void SetProgress(float share) { state_->SetProgress(share); }
  void SetException(std::exception_ptr error) {
    if (!error) throw std::invalid_argument("SetException needs an exception");
    state_->MarkDone();
    state_->error = std::move(error);
  }

  OperationWait<T> Wait(CancellationToken token = {}) const { return OperationWait<T>(state_, std::move(token)); }
  OperationWait<T> operator co_await() const { return Wait(); }

  bool operator==(const OperationHandle& other) const { return state_ == other.state_; }

 protected:
  std::shared_ptr<OperationState<T>> state_;
};

}  // namespace detail

template <class T = void>
class AsyncOperation : public detail::OperationHandle<T> {
 public:
  void SetResult(T value) {
    this->state_->MarkDone();
    this->state_->value.emplace(std::move(value));
  }
  // The result; rethrows the failure; std::logic_error while pending.
  const T& Result() const {
    this->state_->CheckResult();
    return *this->state_->value;
  }
};

template <>
class AsyncOperation<void> : public detail::OperationHandle<void> {
 public:
  void SetResult() { state_->MarkDone(); }
  void Result() const { state_->CheckResult(); }
};

}  // namespace engine
