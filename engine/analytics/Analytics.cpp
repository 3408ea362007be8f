/*
 * Forwards level calls to one process-wide sink, or to the log where the sink has no function, and
 * lets a capture swap itself in for its lifetime.
 */
#include "engine/analytics/Analytics.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

Analytics::Sink& Current() {
  static Analytics::Sink sink;
  return sink;
}

}  // namespace

void Analytics::LevelStarted(int level) {
  if (Current().levelStarted)
    Current().levelStarted(level);
  else
    Log::Info("Analytics: level {} started", level);
}

void Analytics::LevelCompleted() {
  if (Current().levelCompleted)
    Current().levelCompleted();
  else
    Log::Info("Analytics: level completed");
}

Analytics::Sink Analytics::SetSink(Sink sink) { return std::exchange(Current(), std::move(sink)); }

AnalyticsCapture::AnalyticsCapture()
    : previous_(Analytics::SetSink({[this](int level) { calls_.push_back("started " + std::to_string(level)); },
                                    [this] { calls_.push_back("completed"); }})) {}

// Nested captures must end in reverse order of creation, or a sink pointing to a destroyed capture
// is installed again.
AnalyticsCapture::~AnalyticsCapture() { Analytics::SetSink(std::move(previous_)); }

}  // namespace engine
