// The analytics facade: the default sink's log lines and a recording sink for a scope.
#include <gtest/gtest.h>

#include "engine/analytics/Analytics.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(AnalyticsTest, TheDefaultSinkLogsEachCallAndACaptureRecordsThemForItsScope) {
  LogCapture log;
  {
    AnalyticsCapture capture;
    Analytics::LevelStarted(3);
    Analytics::LevelCompleted();
    EXPECT_EQ(capture.Calls(), (std::vector<std::string>{"started 3", "completed"}));
  }
  EXPECT_TRUE(log.Lines().empty());
  Analytics::LevelStarted(2);
  Analytics::LevelCompleted();
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].text, "Analytics: level 2 started");
  EXPECT_EQ(log.Lines()[1].text, "Analytics: level completed");
  EXPECT_EQ(log.Lines()[1].level, LogLevel::Info);
}
