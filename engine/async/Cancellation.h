#pragma once
// Cooperative cancellation of waits.
//
// Promises:
// - A default CancellationToken is never cancelled.
// - A CancellationTokenSource and the tokens it hands out are handles on one shared
//   state: copies of a source cancel the same tokens; cancelling twice is harmless.
// - Cancel() never resumes anything itself. A suspended wait holding the token resumes
//   at the first RunFrame (RunFixedStep for a fixed-step wait) that begins after the
//   Cancel() call, by throwing OperationCanceledError into its coroutine. A wait started
//   with a token that is already cancelled throws at once, without suspending.
// - A forgotten task or a routine that ends with OperationCanceledError ends quietly.
#include <cstdint>
#include <exception>
#include <memory>

namespace engine {

namespace detail {
class WaitNode;
class RunCountWait;
struct CancelState {
  bool cancelled = false;
  // Scheduler run counters at the moment of cancelling: a wait observes the request
  // only in a later run, never in the run that is going on.
  std::uint64_t frameSerial = 0;
  std::uint64_t fixedSerial = 0;
};
}  // namespace detail

class OperationCanceledError : public std::exception {
 public:
  const char* what() const noexcept override { return "The operation was canceled."; }
};

class CancellationToken {
 public:
  CancellationToken() = default;

  bool IsCancellationRequested() const { return state_ && state_->cancelled; }
  // False for the default token, which nothing can cancel.
  bool CanBeCancelled() const { return state_ != nullptr; }

 private:
  friend class CancellationTokenSource;
  friend class detail::WaitNode;
  friend class detail::RunCountWait;
  explicit CancellationToken(std::shared_ptr<const detail::CancelState> state) : state_(std::move(state)) {}

  std::shared_ptr<const detail::CancelState> state_;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource();
  // Copies share the state; there is deliberately no move, so a source is never empty.
  CancellationTokenSource(const CancellationTokenSource&) = default;
  CancellationTokenSource& operator=(const CancellationTokenSource&) = default;

  void Cancel();
  bool IsCancellationRequested() const { return state_->cancelled; }
  CancellationToken Token() const { return CancellationToken(state_); }

 private:
  std::shared_ptr<detail::CancelState> state_;
};

// Throws OperationCanceledError when the token is cancelled.
void ThrowIfCancelled(const CancellationToken& token);

}  // namespace engine
