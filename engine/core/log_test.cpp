/*
 * Checks that a LogCapture keeps lines in order with their levels, and that nested captures both
 * receive a line while the inner one lives.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Log, CaptureSeesLinesInOrderWithTheirLevels) {
    LogCapture capture;
    Log::Info("first");
    Log::Warning("second");
    Log::Error("third");
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(capture.Lines()[1].text, "second");
    // Count needs both the level and a substring to match, so "thi" finds "third" at Error only.
    EXPECT_EQ(capture.Count(LogLevel::Error, "thi"), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Info, "third"), 0u);
}

TEST(Log, CaptureStopsSeeingLinesWhenDestroyed) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("both");
        EXPECT_TRUE(inner.Contains("both"));
    }
    Log::Info("outer only");
    EXPECT_EQ(outer.Lines().size(), 2u);
}

}  // namespace
}  // namespace engine
