/*
 * Keeps an operation's completion one-way: pending, then done once.
 */
#include "engine/async/Operation.h"

namespace engine::detail {

void OperationStateBase::MarkDone() {
  if (done) throw std::logic_error("The operation has already completed");
  done = true;
  progress = 1;
  // Poll needs a later serial: completed in frame 5, waiters resume in frame 6.
  doneInFrame = Scheduler::Instance().FrameSerial();
}

void OperationStateBase::SetProgress(float share) {
  // Late reports cannot lower the final 1.
  if (done) return;
  progress = share < 0 ? 0 : (share > 1 ? 1 : share);
}

void OperationStateBase::CheckResult() const {
  if (!done) throw std::logic_error("The operation has not completed");
  if (error) std::rethrow_exception(error);
}

}  // namespace engine::detail
