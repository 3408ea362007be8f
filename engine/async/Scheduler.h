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
#include <type_traits>

#include "engine/async/Cancellation.h"
#include "engine/async/TaskCore.h"

namespace engine {

class Scheduler;

namespace detail {

enum class WaitClock { Frame, FixedStep };

class WaitList;

// Base of every awaiter that suspends until the scheduler resumes it. It lives in the
// awaiting coroutine's frame for the length of the co_await.
class WaitNode {
 public:
  WaitNode(const WaitNode&) = delete;
  WaitNode& operator=(const WaitNode&) = delete;
  virtual ~WaitNode();

 protected:
  explicit WaitNode(CancellationToken token) noexcept : token_(std::move(token)) {}

  // For await_ready: true (and the wait will throw) when the token is already cancelled.
  bool CancelledAtStart();

  template <class P>
  void Register(std::coroutine_handle<P> awaiting, WaitClock clock) {
    PromiseBase* waiter = nullptr;
    if constexpr (std::is_base_of_v<PromiseBase, P>) waiter = &awaiting.promise();
    Register(std::coroutine_handle<>(awaiting), waiter, clock);
  }
  void Register(std::coroutine_handle<> awaiting, PromiseBase* waiter, WaitClock clock);

  // For await_resume: throws what ended the wait, if it was not the wait coming due.
  void Finish();

  // Called once per run of the wait's clock, from the first run after registration;
  // true when the wait is due. `serial` is the number of the run going on.
  virtual bool Poll(std::uint64_t serial) = 0;

 private:
  friend class WaitList;
  friend class engine::Scheduler;

  bool Check(std::uint64_t serial, WaitClock clock);

  CancellationToken token_;
  std::exception_ptr error_;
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

  void PushBack(WaitNode& node);
  void Unlink(WaitNode& node);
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

}  // namespace detail

class Scheduler {
 public:
  static Scheduler& Instance();

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Step (4) of the frame, after the updates of components.
  void RunFrame();
  // After the physics work of each physics step due this frame.
  void RunFixedStep();
  void Reset();

  // Waits registered and not yet resumed, of both clocks.
  std::size_t PendingCount() const { return frame_.Size() + fixed_.Size(); }
  // Number of RunFrame / RunFixedStep calls begun so far.
  std::uint64_t FrameSerial() const { return frameSerial_; }
  std::uint64_t FixedStepSerial() const { return fixedSerial_; }

 private:
  friend class detail::WaitNode;

  Scheduler();
  ~Scheduler();

  void Run(detail::WaitList& list, std::uint64_t serial, detail::WaitClock clock);

  detail::WaitList frame_;
  detail::WaitList fixed_;
  std::uint64_t frameSerial_ = 0;
  std::uint64_t fixedSerial_ = 0;
  std::uint64_t nextSeq_ = 0;
  bool running_ = false;
};

}  // namespace engine
