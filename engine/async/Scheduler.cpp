#include "engine/async/Scheduler.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace detail {

void WaitNode::Leave() {
  if (list_->polling_ == this) list_->polling_ = nullptr;
  list_->Unlink(*this);
}

void WaitNode::Throw() {
  if (error_) {
    std::exception_ptr error = std::move(*error_);
    error_.reset();
    std::rethrow_exception(error);
  }
  throw OperationCanceledError();
}

bool WaitNode::CancelledBefore(std::uint64_t serial, WaitClock clock) {
  if (const CancelState* state = token_.state_.get(); state && state->cancelled) {
    std::uint64_t cancelledIn = clock == WaitClock::Frame ? state->frameSerial : state->fixedSerial;
    if (cancelledIn < serial) {
      cancelled_ = true;
      return true;
    }
  }
  return false;
}

bool WaitNode::Check(std::uint64_t serial, WaitClock clock) {
  if (CancelledBefore(serial, clock)) return true;
  return Poll(serial);
}

void CountedWait::Forget() {
  for (CountedEntry& entry : *in_)
    if (entry.wait == this) entry = {};
  in_ = nullptr;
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

// Frees forgotten frames at exit and unlinks the rest, so frames that outlive the
// scheduler never touch it.
Scheduler::~Scheduler() { Reset(); }

void Scheduler::RunFrame() {
  if (running_) {
    Log::Error("Scheduler::RunFrame called while the scheduler is running; ignored");
    return;
  }
  running_ = true;
  Run(frame_, countedFrame_, ++frameSerial_, detail::WaitClock::Frame);
  running_ = false;
}

void Scheduler::RunFixedStep() {
  if (running_) {
    Log::Error("Scheduler::RunFixedStep called while the scheduler is running; ignored");
    return;
  }
  running_ = true;
  Run(fixed_, countedFixed_, ++fixedSerial_, detail::WaitClock::FixedStep);
  running_ = false;
}

std::size_t Scheduler::PendingCount() const {
  std::size_t n = frame_.Size() + fixed_.Size();
  for (const detail::CountedQueue* queue : {&countedFrame_, &countedFixed_})
    for (const auto* waits : {&queue->queues[0], &queue->queues[1], &queue->later})
      for (const detail::CountedEntry& entry : *waits) n += entry.wait != nullptr;
  return n;
}

void Scheduler::Run(detail::WaitList& list, detail::CountedQueue& counted, std::uint64_t serial,
                    detail::WaitClock clock) {
  // Waits get rising numbers as they register (a counted wait shares the number of the
  // polled wait after it): everything from `limit` on came during this run and waits
  // for the next one. The polled list, the counted waits due now and those counted
  // for later runs are each in that order; they are taken in turn by number, counted
  // ones first on a tie.
  const std::uint64_t limit = ++nextSeq_;
  const bool frame = clock == detail::WaitClock::Frame;
  std::vector<detail::CountedEntry>& due = *counted.next;
  // Waits for the next run go to the other list from now on.
  counted.next = counted.next == &counted.queues[0] ? &counted.queues[1] : &counted.queues[0];
  std::vector<detail::CountedEntry>& later = counted.later;
  // Nothing adds to `due` during the run (new waits go to the other list), so its
  // bounds hold; entries of waits that go away turn null.
  const detail::CountedEntry* const dueWaits = due.data();
  const std::size_t dueCount = due.size();
  std::size_t dueAt = 0, laterAt = 0, laterKept = 0;
  constexpr std::uint64_t kNone = ~std::uint64_t{0};
  detail::ResumeContext& ctx = detail::g_resume;

  // A counted wait leaves its list and reads its token itself as it resumes.
  auto resume = [](std::coroutine_handle<> handle) {
    detail::g_resume.driving = true;
    detail::ResumeDriven(handle);
    detail::g_resume.driving = false;
  };

  list.cursor_ = list.head_;
  for (;;) {
    detail::WaitNode* node = list.cursor_;
    std::uint64_t nodeSeq = node && node->seq_ < limit ? node->seq_ : kNone;
    std::uint64_t laterSeq = kNone;
    while (laterAt < later.size() && !later[laterAt].wait) ++laterAt;  // went away: dropped
    if (laterAt < later.size() && later[laterAt].wait->seq_ < limit) laterSeq = later[laterAt].wait->seq_;
    // The waits due now that come before the others, in one go: the others only get
    // later numbers while these resume (what registers now gets `limit` or more).
    const std::uint64_t other = std::min(nodeSeq, laterSeq);
    if (other == kNone) {  // nothing else left to merge with: the plain walk
      // Only resumes run in this stretch, so `driving` stays set across them.
      ctx.driving = true;
      for (; dueAt < dueCount; ++dueAt)
        if (std::coroutine_handle<> handle = dueWaits[dueAt].handle) detail::ResumeDriven(handle);
      ctx.driving = false;
      break;
    }
    for (; dueAt < dueCount; ++dueAt) {
      const detail::CountedEntry& entry = dueWaits[dueAt];
      if (!entry.wait) continue;
      if (entry.wait->seq_ > other) break;
      resume(entry.handle);
    }
    if (laterSeq <= nodeSeq) {
      const detail::CountedEntry entry = later[laterAt++];
      // Only waits of runs and tokens wait for later runs.
      const auto* wait = static_cast<const detail::RunCountWait*>(entry.wait);
      if (serial >= wait->due_ || wait->CancelledBefore(serial, frame)) {
        resume(entry.handle);
        continue;
      }
      later[laterKept++] = entry;
    } else {
      RunPolled(list, *node, serial, clock);
    }
  }
  list.cursor_ = nullptr;
  due.clear();
  // What registered for later runs during this one moves down behind what was kept.
  for (; laterAt < later.size(); ++laterAt) {
    const detail::CountedEntry entry = later[laterAt];
    if (entry.wait) later[laterKept++] = entry;
  }
  later.resize(laterKept);
}

void Scheduler::RunPolled(detail::WaitList& list, detail::WaitNode& node, std::uint64_t serial,
                          detail::WaitClock clock) {
  list.cursor_ = node.next_;
  list.polling_ = &node;
  bool due;
  try {
    due = node.Check(serial, clock);
  } catch (...) {
    if (list.polling_ == &node) node.error_ = std::make_unique<std::exception_ptr>(std::current_exception());
    due = true;
  }
  if (list.polling_ != &node) return;  // its own test destroyed it
  list.polling_ = nullptr;
  if (!due) return;
  std::coroutine_handle<> handle = node.handle_;
  detail::PromiseBase* waiter = node.waiter_;
  list.Unlink(node);
  detail::ResumeFromLoop(handle, waiter);
}

void Scheduler::Reset() {
  detail::ForgottenTasks().DestroyAll();
  frame_.Clear();
  fixed_.Clear();
  for (detail::CountedQueue* queue : {&countedFrame_, &countedFixed_})
    for (auto* waits : {&queue->queues[0], &queue->queues[1], &queue->later}) {
      for (detail::CountedEntry& entry : *waits)
        if (entry.wait) entry.wait->in_ = nullptr;
      waits->clear();
    }
}

}  // namespace engine
