#include "engine/async/Scheduler.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace detail {

WaitNode::~WaitNode() {
  if (!list_) return;
  if (list_->polling_ == this) list_->polling_ = nullptr;
  list_->Unlink(*this);
}

bool WaitNode::CancelledAtStart() {
  cancelled_ = token_.IsCancellationRequested();
  return cancelled_;
}

void WaitNode::Register(std::coroutine_handle<> awaiting, PromiseBase* waiter, WaitClock clock) {
  if (list_) throw std::logic_error("A wait can be awaited by only one coroutine at a time");
  Scheduler& scheduler = Scheduler::Instance();
  error_ = nullptr;
  cancelled_ = false;
  handle_ = awaiting;
  waiter_ = waiter;
  seq_ = scheduler.nextSeq_++;
  (clock == WaitClock::Frame ? scheduler.frame_ : scheduler.fixed_).PushBack(*this);
}

void WaitNode::Finish() {
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  if (cancelled_) throw OperationCanceledError();
}

bool WaitNode::Check(std::uint64_t serial, WaitClock clock) {
  if (const CancelState* state = token_.state_.get(); state && state->cancelled) {
    std::uint64_t cancelledIn = clock == WaitClock::Frame ? state->frameSerial : state->fixedSerial;
    if (cancelledIn < serial) {
      cancelled_ = true;
      return true;
    }
  }
  return Poll(serial);
}

void WaitList::PushBack(WaitNode& node) {
  node.list_ = this;
  node.prev_ = tail_;
  node.next_ = nullptr;
  if (tail_) {
    tail_->next_ = &node;
  } else {
    head_ = &node;
  }
  tail_ = &node;
  ++size_;
}

void WaitList::Unlink(WaitNode& node) {
  if (node.list_ != this) return;
  if (cursor_ == &node) cursor_ = node.next_;
  if (node.prev_) {
    node.prev_->next_ = node.next_;
  } else {
    head_ = node.next_;
  }
  if (node.next_) {
    node.next_->prev_ = node.prev_;
  } else {
    tail_ = node.prev_;
  }
  node.list_ = nullptr;
  node.prev_ = node.next_ = nullptr;
  --size_;
}

void WaitList::Clear() {
  for (WaitNode* node = head_; node;) {
    WaitNode* next = node->next_;
    node->list_ = nullptr;
    node->prev_ = node->next_ = nullptr;
    node = next;
  }
  head_ = tail_ = cursor_ = polling_ = nullptr;
  size_ = 0;
}

}  // namespace detail

Scheduler& Scheduler::Instance() {
  static Scheduler instance;
  return instance;
}

Scheduler::Scheduler() = default;

// Frees forgotten frames at exit and unlinks the rest, so frames that outlive the
// scheduler never touch it.
Scheduler::~Scheduler() { Reset(); }

void Scheduler::RunFrame() {
  if (running_) {
    Log::Error("Scheduler::RunFrame called while the scheduler is running; ignored");
    return;
  }
  running_ = true;
  Run(frame_, ++frameSerial_, detail::WaitClock::Frame);
  running_ = false;
}

void Scheduler::RunFixedStep() {
  if (running_) {
    Log::Error("Scheduler::RunFixedStep called while the scheduler is running; ignored");
    return;
  }
  running_ = true;
  Run(fixed_, ++fixedSerial_, detail::WaitClock::FixedStep);
  running_ = false;
}

void Scheduler::Run(detail::WaitList& list, std::uint64_t serial, detail::WaitClock clock) {
  // Nodes are appended with rising numbers: everything from `limit` on was registered
  // during this run and waits for the next one.
  const std::uint64_t limit = nextSeq_;
  list.cursor_ = list.head_;
  while (detail::WaitNode* node = list.cursor_) {
    if (node->seq_ >= limit) break;
    list.cursor_ = node->next_;
    list.polling_ = node;
    bool due;
    try {
      due = node->Check(serial, clock);
    } catch (...) {
      if (list.polling_ == node) node->error_ = std::current_exception();
      due = true;
    }
    if (list.polling_ != node) continue;  // its own test destroyed it
    list.polling_ = nullptr;
    if (!due) continue;
    std::coroutine_handle<> handle = node->handle_;
    detail::PromiseBase* waiter = node->waiter_;
    list.Unlink(*node);
    detail::ResumeFromLoop(handle, waiter);
  }
  list.cursor_ = nullptr;
}

void Scheduler::Reset() {
  detail::ForgottenTasks().DestroyAll();
  frame_.Clear();
  fixed_.Clear();
}

}  // namespace engine
