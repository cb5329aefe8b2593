/*
 * Runs the show for very long stretches, once under RunCheck's rules after each frame and once as
 * two runs whose traces must be equal line by line.
 */
#include <gtest/gtest.h>

#include "saver/show/run_check.h"
#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

using LongRunTest = ShowFixture;

// A million frames, about seven hours of show: every game ends, no flight stalls, no ball
// escapes the pool.
TEST_F(LongRunTest, MillionFramesKeepPlaying) {
  // No trace here, as its lines would pile up in memory over a million frames.
  services.trace = nullptr;
  services.seed = 3;
  KumoyomiShowImpl& s = Create();
  RunCheck check;
  check.Start(host.now_ms);
  for (int frame = 0; frame < 1000000; ++frame) {
    RunFrames(1);
    check.AfterFrame(s, host.now_ms);
  }
  EXPECT_TRUE(check.Ok()) << check.Summary(graphics.presents);
  EXPECT_GT(check.games(), 100u) << check.Summary(graphics.presents);
  RecordProperty("summary", check.Summary(graphics.presents));
}

TEST_F(LongRunTest, SameSeedSameRun) {
  std::vector<std::string> runs[2];
  for (auto& lines : runs) {
    // The first run moved the clock on, and equal traces need equal starting times.
    host.now_ms = kClockStart;
    trace.lines.clear();
    Create();
    RunFrames(20000);
    lines = trace.lines;
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GT(runs[0].size(), 20u);
  for (const std::string& line : runs[0]) {
    if (line.find(" catch ") == std::string::npos) continue;
    // stoul reads the milliseconds at the front of the line: no catch comes before 2 s.
    EXPECT_GE(std::stoul(line), 2000u) << line;
  }
}

}  // namespace
}  // namespace kumoyomi::testing
