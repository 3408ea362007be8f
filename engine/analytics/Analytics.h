#pragma once
// The publisher's analytics, reduced to the game's two calls: a level started (with its
// number) and a level completed. Each call goes to the installed sink at once; the
// default sink writes one information line to the log ("Analytics: level 2 started",
// "Analytics: level completed"). Tests install an AnalyticsCapture for their scope.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Analytics {
 public:
  struct Sink {
    std::function<void(int level)> levelStarted;
    std::function<void()> levelCompleted;
  };

  static void LevelStarted(int level);
  static void LevelCompleted();

  // Replaces the sink; returns the previous one. A sink with an empty call falls back
  // to the default for that call.
  static Sink SetSink(Sink sink);
};

// Records every call made while it exists, as "started N" and "completed"; the calls
// do not reach the previous sink.
class AnalyticsCapture {
 public:
  AnalyticsCapture();
  ~AnalyticsCapture();
  AnalyticsCapture(const AnalyticsCapture&) = delete;
  AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  std::vector<std::string> calls_;
  Analytics::Sink previous_;
};

}  // namespace engine
