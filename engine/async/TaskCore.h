#pragma once
// The non-template core of Task coroutines, shared by Task, the Scheduler and
// RoutineSet. Game code uses Task.h, Wait.h and Routines.h instead.
//
// Promises:
// - A task's promise knows who continues after it (the awaiting coroutine) and, while
//   it is detached, which TaskList owns it; an owned task frees its frame when it ends,
//   logging a failure other than cancellation.
// - The loop resumes coroutines only through ResumeFromLoop, or ResumeDriven within a
//   stretch where it set `driving` (the awaiter resumed then names its task in
//   `waiter` itself, before any other code runs). Within them, a finishing
//   task hands its awaiter to the loop instead of resuming it on top of its own stack,
//   so a chain of any length that completes at once runs in constant stack depth, even
//   where the compiler does not turn symmetric transfer into a tail call (g++ 12 with
//   the address sanitizer's use-after-scope checks does not).
// - A detached task destroyed while it is the one running (it stopped its own
//   RoutineSet) is not freed under its own feet: it is destroyed as soon as control
//   is back in the loop, and is never resumed again.
#include <coroutine>
#include <cstddef>
#include <exception>

namespace engine::detail {

class TaskList;
class TaskAwaiterBase;

class PromiseBase {
 public:
  PromiseBase() = default;
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;
  ~PromiseBase();

  // Eager: a call runs the body up to its first real suspension.
  std::suspend_never initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
      return self.promise().OnFinalSuspend();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  // The outermost task of the await chain this one belongs to.
  PromiseBase* Root() {
    PromiseBase* p = this;
    while (p->parent_) p = p->parent_;
    return p;
  }

  std::coroutine_handle<> self_;
  std::exception_ptr error_;
  bool observed_ = false;  // the failure was read by an awaiter or Result()

  std::coroutine_handle<> continuation_;
  PromiseBase* parent_ = nullptr;
  TaskAwaiterBase* awaitedBy_ = nullptr;

  // Set while a TaskList owns the frame (forgotten tasks, routines).
  TaskList* owner_ = nullptr;
  PromiseBase* prevOwned_ = nullptr;
  PromiseBase* nextOwned_ = nullptr;
  bool stopRequested_ = false;

 private:
  std::coroutine_handle<> OnFinalSuspend() noexcept;
};

// The part of a task awaiter that links the awaiting coroutine to the awaited task.
class TaskAwaiterBase {
 public:
  explicit TaskAwaiterBase(PromiseBase* child) : child_(child) {}
  TaskAwaiterBase(const TaskAwaiterBase&) = delete;
  TaskAwaiterBase& operator=(const TaskAwaiterBase&) = delete;
  // A destroyed awaiter (its coroutine frame went away) is never resumed by the task.
  ~TaskAwaiterBase();

 protected:
  // Throws std::logic_error when the task already has an awaiter.
  void Attach(std::coroutine_handle<> awaiting, PromiseBase* awaitingPromise);

 private:
  friend class PromiseBase;
  PromiseBase* child_;
};

// Intrusive list of detached task frames, in adoption order.
class TaskList {
 public:
  constexpr TaskList() = default;
  TaskList(const TaskList&) = delete;
  TaskList& operator=(const TaskList&) = delete;

  void Adopt(PromiseBase& promise);
  void Release(PromiseBase& promise);
  std::size_t Size() const { return size_; }
  // Destroys every frame of the list without resuming it (the running one is
  // destroyed as soon as control is back in the loop).
  void DestroyAll();

 private:
  PromiseBase* head_ = nullptr;
  PromiseBase* tail_ = nullptr;
  std::size_t size_ = 0;
};

// Frames of Forget()-ed tasks, freed by Scheduler::Reset.
TaskList& ForgottenTasks();

// Gives a finished frame's failure to the log and frees it, or lets the list own an
// unfinished one.
void AdoptTask(PromiseBase& promise, TaskList& list);

// Logs a failure nobody will read; cancellation is quiet.
void LogUnobservedFailure(const std::exception_ptr& error) noexcept;

struct ResumeContext {
  PromiseBase* waiter = nullptr;    // the task the loop resumed, while `driving`
  PromiseBase* deferred = nullptr;  // a frame destroyed while it ran, freed after it
  std::coroutine_handle<> handoff;  // awaiter of a task that just finished
  bool driving = false;
  bool attention = false;  // a handoff or a deferred frame is waiting
};
// Constant-initialised with trivial destructors, so frames freed during static
// destruction may still touch it.
inline constinit ResumeContext g_resume;

// Runs the handoffs and frees the deferred frame after a resume.
void Attend() noexcept;

// Resumes a coroutine suspended in a wait, then whatever completes through it.
// `waiter` is the waiting coroutine's task promise (null when it is not a Task).
// Nothing thrown escapes. Inline: the scheduler makes one per resumed wait.
inline void ResumeDriven(std::coroutine_handle<> handle) noexcept {
  try {
    handle.resume();
  } catch (...) {
    // Only coroutines that are not Tasks let exceptions out of resume().
    LogUnobservedFailure(std::current_exception());
  }
  if (g_resume.attention) [[unlikely]]
    Attend();
}
inline void ResumeFromLoop(std::coroutine_handle<> handle, PromiseBase* waiter) noexcept {
  ResumeContext& ctx = g_resume;
  ctx.waiter = waiter;
  ctx.driving = true;
  ResumeDriven(handle);
  ctx.driving = false;
}

}  // namespace engine::detail
