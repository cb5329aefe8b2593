// Aiming the wait for the next frame at the start of the due millisecond.
#include "platform/frame_wait_plan.h"

#include <gtest/gtest.h>

#include <optional>

namespace kumoyomi {
namespace {

// A tick ties a clock value to a fine time. Value 1000 seen at 5000.0 puts the start of 1025 at
// 5025.0, so at 5000.6 there are 24.4 ms left, less the lead. A prediction that disagrees with the
// whole-millisecond clock is dropped: with 25 ms to go, 14.4 or 27.4 cannot be right, and the wait
// becomes 25 - 2 = 23.
TEST(FrameWaitPlan, AimsJustBeforeTheDueMillisecondOnceATickWasSeen) {
  struct Case {
    const char* what;
    std::optional<std::pair<uint64_t, double>> tick;  // clock value and fine time seen
    uint64_t now, due;
    double fine_now;
    double expected;
  };
  constexpr double kLead = FrameWaitPlan::kLeadMs;
  const Case cases[] = {
      {"no tick: whole ms less two", std::nullopt, 1000, 1025, 5000.7, 23},
      {"no tick, two or less left: nothing timed", std::nullopt, 1023, 1025, 5023.5, 0},
      {"due already", std::make_pair(uint64_t(1000), 5000.0), 1025, 1025, 5025.1, 0},
      {"tick seen: the due ms begins 25 ms after it", std::make_pair(uint64_t(1000), 5000.0), 1000, 1025, 5000.6,
       24.4 - kLead},
      {"an older tick still aims", std::make_pair(uint64_t(900), 4900.0), 1000, 1025, 5000.3, 24.7 - kLead},
      {"the due ms about to begin: no timed wait", std::make_pair(uint64_t(1000), 5000.0), 1024, 1025, 5024.9, 0},
      {"stale, the prediction too far: blind", std::make_pair(uint64_t(1000), 4990.0), 1000, 1025, 5000.6, 23},
      {"stale, the prediction too near: blind", std::make_pair(uint64_t(1000), 5003.0), 1000, 1025, 5000.6, 23},
      {"a tick after the due value is no guide", std::make_pair(uint64_t(2000), 6000.0), 1000, 1025, 5000.6, 23},
  };
  for (const Case& c : cases) {
    // A new plan for each case, so no tick carries over from the one before.
    FrameWaitPlan plan;
    if (c.tick) plan.TickSeen(c.tick->first, c.tick->second);
    EXPECT_NEAR(plan.TimedWait(c.now, c.due, c.fine_now), c.expected, 1e-9) << c.what;
  }
}

TEST(FrameWaitPlan, ForgetsTheTick) {
  FrameWaitPlan plan;
  plan.TickSeen(1000, 5000.0);
  EXPECT_TRUE(plan.knows_tick());
  plan.Forget();
  EXPECT_FALSE(plan.knows_tick());
  // With the tick still known this would be 24.4 less the lead; 23 shows the blind wait is back.
  EXPECT_EQ(plan.TimedWait(1000, 1025, 5000.6), 23);
}

}  // namespace
}  // namespace kumoyomi
