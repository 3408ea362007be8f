/*
 * Adds each polled frame's scaled or unscaled delta time until the sum reaches seconds_.
 */
#include "engine/async/Wait.h"

#include "engine/core/Time.h"

namespace engine::detail {

bool TimeWait::Poll(std::uint64_t) {
  const TimeState& time = Time::State();
  elapsed_ += unscaled_ ? time.unscaledDeltaTime : time.deltaTime;
  return elapsed_ >= seconds_;
}

}  // namespace engine::detail
