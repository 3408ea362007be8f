#pragma once
// The scheduler that resumes suspended waits, driven by the frame loop.
//
// Promises:
// - RunFrame() tests the frame waits that were pending when it began, in registration
//   order, and resumes each one that is due (or cancelled) before testing the next.
//   A wait registered during a RunFrame, by a resumed coroutine or anyone else, is
//   first tested at the next RunFrame. RunFixedStep() does the same for fixed-step
//   waits.
// - Nothing thrown by a resumed coroutine or a wait's test escapes RunFrame or
//   RunFixedStep: it goes into the waiting coroutine, on to its awaiter, or to the log
//   when nobody awaits; the run goes on with the next wait.
// - A wait that is destroyed (its coroutine frame went away) leaves the scheduler at
//   once and is never resumed.
// - RunFrame and RunFixedStep do not nest: a call made while one of them runs is
//   logged as an error and ignored.
// - Reset() destroys the frames of forgotten tasks and drops every other pending wait
//   without resuming it; it is for tests and for tearing the game down, not for use
//   from inside a resumed coroutine.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/TaskCore.h"

namespace engine {

class Scheduler;

namespace detail {

enum class WaitClock { Frame, FixedStep };

class WaitList;

// Base of the awaiters that the scheduler polls each run until they are due (times,
// tests, operations). It lives in the awaiting coroutine's frame for the length of the
// co_await.
class WaitNode {
 public:
  WaitNode(const WaitNode&) = delete;
  WaitNode& operator=(const WaitNode&) = delete;
  virtual ~WaitNode() {
    if (list_) [[unlikely]]
      Leave();
  }

 protected:
  explicit WaitNode(CancellationToken token) noexcept : token_(std::move(token)) {}

  // For await_ready: true (and the wait will throw) when the token is already cancelled.
  bool CancelledAtStart() {
    cancelled_ = token_.IsCancellationRequested();
    return cancelled_;
  }

  template <class P>
  void Register(std::coroutine_handle<P> awaiting, WaitClock clock) {
    PromiseBase* waiter = nullptr;
    if constexpr (std::is_base_of_v<PromiseBase, P>) waiter = &awaiting.promise();
    Register(std::coroutine_handle<>(awaiting), waiter, clock);
  }
  void Register(std::coroutine_handle<> awaiting, PromiseBase* waiter, WaitClock clock);

  // For await_resume: throws what ended the wait, if it was not the wait coming due.
  void Finish() {
    if (error_ || cancelled_) [[unlikely]]
      Throw();
  }

  // Called once per run of the wait's clock, from the first run after registration;
  // true when the wait is due. `serial` is the number of the run going on.
  virtual bool Poll(std::uint64_t serial) = 0;

 private:
  friend class WaitList;
  friend class engine::Scheduler;

  bool Check(std::uint64_t serial, WaitClock clock);
  void Leave();
  [[noreturn]] void Throw();
  // Whether its token was cancelled before the run going on (then it ends cancelled).
  bool CancelledBefore(std::uint64_t serial, WaitClock clock);

  CancellationToken token_;
  // What its test threw; rare, so kept aside (an exception_ptr costs a call to destroy).
  std::unique_ptr<std::exception_ptr> error_;
  bool cancelled_ = false;
  std::coroutine_handle<> handle_;
  PromiseBase* waiter_ = nullptr;
  WaitList* list_ = nullptr;
  WaitNode* prev_ = nullptr;
  WaitNode* next_ = nullptr;
  std::uint64_t seq_ = 0;
};

class WaitList {
 public:
  WaitList() = default;
  WaitList(const WaitList&) = delete;
  WaitList& operator=(const WaitList&) = delete;

  void PushBack(WaitNode& node) {
    node.list_ = this;
    node.prev_ = tail_;
    node.next_ = nullptr;
    if (tail_)
      tail_->next_ = &node;
    else
      head_ = &node;
    tail_ = &node;
    ++size_;
  }
  void Unlink(WaitNode& node) {
    if (node.list_ != this) return;
    if (cursor_ == &node) cursor_ = node.next_;
    if (node.prev_)
      node.prev_->next_ = node.next_;
    else
      head_ = node.next_;
    if (node.next_)
      node.next_->prev_ = node.prev_;
    else
      tail_ = node.prev_;
    node.list_ = nullptr;
    node.prev_ = node.next_ = nullptr;
    --size_;
  }
  // Forgets every node without resuming it.
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  friend class engine::Scheduler;
  friend class WaitNode;
  WaitNode* head_ = nullptr;
  WaitNode* tail_ = nullptr;
  std::size_t size_ = 0;
  WaitNode* cursor_ = nullptr;   // next node of the run going on
  WaitNode* polling_ = nullptr;  // node whose test is running; cleared if it dies meanwhile
};

class CountedWait;

// A registered counted wait. The handle sits beside the wait, so that a run resumes
// the waits due without reading them; both are null once the wait went away.
struct CountedEntry {
  std::coroutine_handle<> handle;
  CountedWait* wait;
};

// The counted waits of one clock, each list in registration order. Waits for the next
// run go to the list that the next run takes whole (as a bare queue of handles would);
// waits for a later run wait in `later`.
struct CountedQueue {
  std::vector<CountedEntry> queues[2];
  std::vector<CountedEntry>* next = &queues[0];  // the list that takes waits for the next run
  std::vector<CountedEntry> later;
};

// The awaiters of the waits that only count runs (NextFrame, Frames, NextFixedStep):
// an entry in a plain list, with no node to link and no test to call per run. It is
// resumed in the run it is due, or at the first run after its token was cancelled,
// in registration order with the polled waits. A run only resumes its coroutine: the
// awaiter itself leaves the list and reads its token as it resumes.
//
// CountedWait is the wait for the next run without a token, which is all it holds;
// RunCountWait adds a number of runs and a token.
class CountedWait {
 public:
  CountedWait(const CountedWait&) = delete;
  CountedWait& operator=(const CountedWait&) = delete;
  ~CountedWait() {
    if (in_) [[unlikely]]
      Forget();
  }

 protected:
  CountedWait() = default;

  template <WaitClock Clock, class P>
  void SuspendOn(std::coroutine_handle<P> awaiting) {
    Register(Clock, awaiting, WaiterOf(awaiting), true);
  }
  // Always suspended, so always resumed by a run.
  void Resumed() {
    in_ = nullptr;
    // The loop resumed the coroutine without reading this awaiter.
    g_resume.waiter = waiter_;
  }

  template <class P>
  static PromiseBase* WaiterOf(std::coroutine_handle<P> awaiting) {
    if constexpr (std::is_base_of_v<PromiseBase, P>)
      return &awaiting.promise();
    else
      return nullptr;
  }
  // Into the list of the next run (`next`), or the list of later runs.
  [[gnu::always_inline]] void Register(WaitClock clock, std::coroutine_handle<> awaiting, PromiseBase* waiter,
                                       bool next);

  std::vector<CountedEntry>* in_ = nullptr;  // its list while registered

 private:
  friend class engine::Scheduler;
  // Gone while registered (its coroutine was destroyed): its entry becomes null. A
  // search, so that registering stays a push.
  void Forget();

  // Set when it registers (left unset before: this awaiter is made on every await).
  PromiseBase* waiter_;
  std::uint64_t seq_;
};

class RunCountWait : public CountedWait {
 protected:
  // `cancel`: the state of the token, which the derived awaiter keeps; null for none.
  RunCountWait(int runs, const CancelState* cancel, bool frame) noexcept
      : cancel_(cancel), runs_(runs < 1 ? 1 : runs), frame_(frame) {}
  static const CancelState* StateOf(const CancellationToken& token) { return token.state_.get(); }

  bool StartCancelled() {
    cancelled_ = cancel_ && cancel_->cancelled;
    return cancelled_;
  }
  template <WaitClock Clock, class P>
  void SuspendOn(std::coroutine_handle<P> awaiting) {
    Register(Clock, awaiting, WaiterOf(awaiting), runs_ == 1);
    if (runs_ > 1)  // runs from now: the one going on (if any) does not count
      due_ = Serial(Clock == WaitClock::Frame) + static_cast<std::uint64_t>(runs_);
  }
  void ResumeOrThrow() {
    if (in_) [[likely]] {  // not cancelled at the start
      CountedWait::Resumed();
      if (cancel_) [[unlikely]]
        cancelled_ = CancelledBefore(Serial(frame_), frame_);
    }
    if (cancelled_) [[unlikely]]
      throw OperationCanceledError();
  }

 private:
  friend class engine::Scheduler;
  static std::uint64_t Serial(bool frame);
  bool CancelledBefore(std::uint64_t serial, bool frame) const {
    const CancelState* state = cancel_;
    return state && state->cancelled && (frame ? state->frameSerial : state->fixedSerial) < serial;
  }

  const CancelState* cancel_;
  std::uint64_t due_;  // for waits of more than one run
  int runs_;
  bool frame_;  // its clock
  bool cancelled_ = false;
};

}  // namespace detail

class Scheduler {
 public:
  static Scheduler& Instance() { return instance_; }

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Step (4) of the frame, after the updates of components.
  void RunFrame();
  // After the physics work of each physics step due this frame.
  void RunFixedStep();
  void Reset();

  // Waits registered and not yet resumed, of both clocks.
  std::size_t PendingCount() const;
  // Number of RunFrame / RunFixedStep calls begun so far.
  std::uint64_t FrameSerial() const { return frameSerial_; }
  std::uint64_t FixedStepSerial() const { return fixedSerial_; }

 private:
  friend class detail::WaitNode;
  friend class detail::CountedWait;
  friend class detail::RunCountWait;

  constexpr Scheduler() = default;
  ~Scheduler();
  // Constant-initialised, so it needs no guard on use and outlives everything with a
  // dynamic initialiser (frames freed during static destruction may still touch it).
  static Scheduler instance_;

  void Run(detail::WaitList& list, detail::CountedQueue& counted, std::uint64_t serial, detail::WaitClock clock);
  // The polled node's turn: whether it was resumed or went away (it is no longer
  // linked either way) or stays.
  void RunPolled(detail::WaitList& list, detail::WaitNode& node, std::uint64_t serial, detail::WaitClock clock);

  detail::WaitList frame_;
  detail::WaitList fixed_;
  detail::CountedQueue countedFrame_;
  detail::CountedQueue countedFixed_;
  std::uint64_t frameSerial_ = 0;
  std::uint64_t fixedSerial_ = 0;
  std::uint64_t nextSeq_ = 0;
  bool running_ = false;
};

inline constinit Scheduler Scheduler::instance_;

namespace detail {

inline void WaitNode::Register(std::coroutine_handle<> awaiting, PromiseBase* waiter, WaitClock clock) {
  if (list_) [[unlikely]]
    throw std::logic_error("A wait can be awaited by only one coroutine at a time");
  Scheduler& scheduler = Scheduler::Instance();
  error_.reset();
  cancelled_ = false;
  handle_ = awaiting;
  waiter_ = waiter;
  seq_ = scheduler.nextSeq_++;
  (clock == WaitClock::Frame ? scheduler.frame_ : scheduler.fixed_).PushBack(*this);
}

[[gnu::always_inline]] inline void CountedWait::Register(WaitClock clock, std::coroutine_handle<> awaiting,
                                                           PromiseBase* waiter, bool next) {
  if (in_) [[unlikely]]
    throw std::logic_error("A wait can be awaited by only one coroutine at a time");
  Scheduler& scheduler = Scheduler::Instance();
  CountedQueue& queue = clock == WaitClock::Frame ? scheduler.countedFrame_ : scheduler.countedFixed_;
  waiter_ = waiter;
  // The number of the next polled wait, not taken: counted waits need no number of
  // their own among themselves, and one that ties a polled wait came before it.
  seq_ = scheduler.nextSeq_;
  in_ = next ? queue.next : &queue.later;
  in_->push_back({awaiting, this});
}

inline std::uint64_t RunCountWait::Serial(bool frame) {
  const Scheduler& scheduler = Scheduler::Instance();
  return frame ? scheduler.frameSerial_ : scheduler.fixedSerial_;
}

}  // namespace detail
}  // namespace engine
