#pragma once
// Task<T>: the return type of the game's coroutines.
//
// Promises:
// - Eager: calling a coroutine runs its body at once, up to its first real suspension.
// - Awaiting a task that has finished continues synchronously. Otherwise the awaiter
//   resumes right after the task finishes, without growing the stack however many
//   awaits finish one after the other.
// - An exception leaving the body is stored and rethrown to whoever awaits the task or
//   calls Result(). A task destroyed with a failure nobody read logs it with Log::Error.
// - Task is move-only and owns the coroutine frame: destroying a task whose coroutine
//   is suspended destroys the frame, and with it every wait the frame holds (they
//   unregister; nothing in the frame is resumed again). Do not destroy a task from
//   inside its own coroutine, nor one that another coroutine is awaiting (that awaiter
//   would then never resume).
// - Forget() detaches the task: it keeps running and frees its frame when it ends. A
//   failure is logged with Log::Error (including what()); cancellation ends it quietly.
//   Scheduler::Reset() frees forgotten frames that are still suspended.
// - A task can be awaited by one coroutine at a time; a second awaiter throws
//   std::logic_error, as does awaiting an empty (moved-from) task.
//
// g++ 12 trap: a lambda (or any braced temporary) that owns captures, written inside a
// co_await expression, is destroyed twice. Name it first:
//     auto ready = [this] { return IsReady(); };
//     co_await Until(ready);
// Until/While reject such temporaries at compile time.
#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/async/TaskCore.h"

namespace engine {

template <class T = void>
class Task;

class RoutineSet;

namespace detail {

template <class T>
class TaskPromise : public PromiseBase {
 public:
  Task<T> get_return_object() noexcept;
  void return_value(T value) { value_.emplace(std::move(value)); }
  std::optional<T> value_;
};

template <>
class TaskPromise<void> : public PromiseBase {
 public:
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
};

template <class T, bool MoveResult>
class TaskAwaiter : public TaskAwaiterBase {
 public:
  explicit TaskAwaiter(std::coroutine_handle<TaskPromise<T>> task)
      : TaskAwaiterBase(task ? &task.promise() : nullptr), task_(task) {}

  bool await_ready() const {
    if (!task_) throw std::logic_error("Awaiting an empty task");
    return task_.done();
  }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    PromiseBase* awaitingPromise = nullptr;
    if constexpr (std::is_base_of_v<PromiseBase, P>) awaitingPromise = &awaiting.promise();
    Attach(awaiting, awaitingPromise);
  }
  decltype(auto) await_resume() const {
    TaskPromise<T>& p = task_.promise();
    p.observed_ = true;
    if (p.error_) std::rethrow_exception(p.error_);
    if constexpr (std::is_void_v<T>) {
      return;
    } else if constexpr (MoveResult) {
      return T(std::move(*p.value_));
    } else {
      return static_cast<T&>(*p.value_);
    }
  }

 private:
  std::coroutine_handle<TaskPromise<T>> task_;
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
  static_assert(!std::is_reference_v<T>, "Task results are values");

 public:
  using promise_type = detail::TaskPromise<T>;

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() { Destroy(); }

  bool IsValid() const { return static_cast<bool>(handle_); }
  bool IsDone() const { return handle_ && handle_.done(); }
  bool IsFaulted() const { return IsDone() && handle_.promise().error_; }

  // The result of a finished task; rethrows its failure. Throws std::logic_error while
  // the task has not finished.
  decltype(auto) Result() {
    if (!IsDone()) throw std::logic_error("The task has not finished");
    promise_type& p = handle_.promise();
    p.observed_ = true;
    if (p.error_) std::rethrow_exception(p.error_);
    if constexpr (!std::is_void_v<T>) return static_cast<T&>(*p.value_);
  }

  void Forget() {
    if (auto h = Release()) detail::AdoptTask(h.promise(), detail::ForgottenTasks());
  }

  // Awaiting a named task leaves the result in it; awaiting a temporary moves it out.
  auto operator co_await() & { return detail::TaskAwaiter<T, false>(handle_); }
  auto operator co_await() && { return detail::TaskAwaiter<T, true>(handle_); }

 private:
  friend promise_type;
  friend class RoutineSet;
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

  std::coroutine_handle<promise_type> Release() {
    if (handle_ && handle_.promise().continuation_)
      throw std::logic_error("A task that is being awaited cannot be detached");
    return std::exchange(handle_, {});
  }

  void Destroy() {
    if (!handle_) return;
    promise_type& p = handle_.promise();
    if (handle_.done() && p.error_ && !p.observed_) detail::LogUnobservedFailure(p.error_);
    std::exchange(handle_, {}).destroy();
  }

  std::coroutine_handle<promise_type> handle_;
};

template <class T>
void Forget(Task<T> task) {
  task.Forget();
}

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  auto h = std::coroutine_handle<TaskPromise<T>>::from_promise(*this);
  self_ = h;
  return Task<T>(h);
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  auto h = std::coroutine_handle<TaskPromise<void>>::from_promise(*this);
  self_ = h;
  return Task<void>(h);
}
}  // namespace detail

}  // namespace engine
