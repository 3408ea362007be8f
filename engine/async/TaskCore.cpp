/*
 * Keeps the links between coroutine frames consistent while tasks finish, get awaited, are
 * detached into a list or are destroyed early. A finishing task passes control to its awaiter or,
 * when a list owns it, frees its own frame; a dying promise unhooks itself from its awaiter, its
 * list and the shared g_resume. While the loop drives, awaiters and running frames to be freed are
 * parked in g_resume, and Attend deals with them once the resume has returned.
 */
#include "engine/async/TaskCore.h"

#include <stdexcept>
#include <utility>

#include "engine/async/Cancellation.h"
#include "engine/core/Log.h"

namespace engine::detail {
namespace {

// Constant-initialised with a trivial destructor, so frames freed during static
// destruction may still touch it.
constinit TaskList g_forgotten;

}  // namespace

PromiseBase::~PromiseBase() {
  if (awaitedBy_) awaitedBy_->child_ = nullptr;
  if (owner_) owner_->Release(*this);
  if (g_resume.waiter == this) g_resume.waiter = nullptr;
  if (g_resume.deferred == this) g_resume.deferred = nullptr;
}

std::coroutine_handle<> PromiseBase::OnFinalSuspend() noexcept {
  if (continuation_) {
    std::coroutine_handle<> next = std::exchange(continuation_, {});
    if (g_resume.driving && !g_resume.handoff) {
      g_resume.handoff = next;
      g_resume.attention = true;
      return std::noop_coroutine();
    }
    return next;
  }
  if (owner_) {
    // Leaves the list before logging and destroying, so code run by either no longer finds this
    // frame there.
    owner_->Release(*this);
    if (error_) LogUnobservedFailure(error_);
    self_.destroy();
  } else if (stopRequested_) {
    // DestroyAll has already taken this frame off its list, so it has no owner left; its
    // destructor clears g_resume.deferred, which keeps Attend from destroying it a second time.
    self_.destroy();
  }
  // With neither awaiter nor owner the frame stays suspended at its end, with error_ still
  // readable.
  return std::noop_coroutine();
}

TaskAwaiterBase::~TaskAwaiterBase() {
  // An awaiter whose Attach threw is not the registered one and must leave the first awaiter's
  // links alone.
  if (child_ && child_->awaitedBy_ == this) {
    child_->awaitedBy_ = nullptr;
    child_->continuation_ = {};
    child_->parent_ = nullptr;
  }
}

void TaskAwaiterBase::Attach(std::coroutine_handle<> awaiting, PromiseBase* awaitingPromise) {
  if (child_->continuation_) throw std::logic_error("A task can be awaited by only one coroutine at a time");
  child_->continuation_ = awaiting;
  child_->parent_ = awaitingPromise;
  child_->awaitedBy_ = this;
}

void TaskList::Adopt(PromiseBase& promise) {
  promise.owner_ = this;
  promise.prevOwned_ = tail_;
  promise.nextOwned_ = nullptr;
  if (tail_) {
    tail_->nextOwned_ = &promise;
  } else {
    head_ = &promise;
  }
  tail_ = &promise;
  ++size_;
}

void TaskList::Release(PromiseBase& promise) {
  if (promise.owner_ != this) return;
  if (promise.prevOwned_) {
    promise.prevOwned_->nextOwned_ = promise.nextOwned_;
  } else {
    head_ = promise.nextOwned_;
  }
  if (promise.nextOwned_) {
    promise.nextOwned_->prevOwned_ = promise.prevOwned_;
  } else {
    tail_ = promise.prevOwned_;
  }
  promise.owner_ = nullptr;
  promise.prevOwned_ = promise.nextOwned_ = nullptr;
  --size_;
}

void TaskList::DestroyAll() {
  // Destroying one frame may release others, so always take the current head.
  while (PromiseBase* p = head_) {
    // Unlinking first moves head_ on, so the loop also advances past a frame whose destruction is
    // put off.
    Release(*p);
    // The outermost task of what the loop is running goes when control is back there.
    if (g_resume.driving && g_resume.waiter && p == g_resume.waiter->Root()) {
      p->stopRequested_ = true;
      g_resume.deferred = p;
      g_resume.attention = true;
      continue;
    }
    p->self_.destroy();
  }
}

TaskList& ForgottenTasks() { return g_forgotten; }

void AdoptTask(PromiseBase& promise, TaskList& list) {
  // Tasks start eagerly, so this one may have ended before it had an owner to free it.
  if (promise.self_.done()) {
    if (promise.error_) LogUnobservedFailure(promise.error_);
    promise.self_.destroy();
    return;
  }
  list.Adopt(promise);
}

void LogUnobservedFailure(const std::exception_ptr& error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const OperationCanceledError&) {
  } catch (const std::exception& e) {
    // Logging can throw too, and an exception leaving a noexcept function would terminate the
    // program.
    try {
      Log::Error("Unhandled exception in a coroutine: {}", e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      Log::Error("Unhandled exception of unknown type in a coroutine");
    } catch (...) {
    }
  }
}

void Attend() noexcept {
  ResumeContext& ctx = g_resume;
  try {
    while (ctx.handoff) {
      // The slot is emptied before resuming so the next finisher can use it: if A awaits B and B
      // awaits C, C parks B, and B, resumed here, parks A.
      std::coroutine_handle<> next = std::exchange(ctx.handoff, {});
      // The handoff is dropped unresumed, so a stopped chain does not run on before its frame is
      // freed.
      if (ctx.deferred) break;
      next.resume();
    }
  } catch (...) {
    LogUnobservedFailure(std::current_exception());
  }
  ctx.handoff = {};
  ctx.attention = false;
  if (PromiseBase* p = std::exchange(ctx.deferred, nullptr)) p->self_.destroy();
}

}  // namespace engine::detail
