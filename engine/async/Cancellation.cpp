/*
 * Implements the cancelling side: Cancel marks the shared state and records the scheduler's run
 * counters.
 */
#include "engine/async/Cancellation.h"

#include "engine/async/Scheduler.h"

namespace engine {

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<detail::CancelState>()) {}

void CancellationTokenSource::Cancel() {
  // Repeated calls keep the first call's counters; overwriting them would make the request look
  // newer.
  if (state_->cancelled) return;
  const Scheduler& scheduler = Scheduler::Instance();
  state_->cancelled = true;
  state_->frameSerial = scheduler.FrameSerial();
  state_->fixedSerial = scheduler.FixedStepSerial();
}

void ThrowIfCancelled(const CancellationToken& token) {
  if (token.IsCancellationRequested()) throw OperationCanceledError();
}

}  // namespace engine
