// The show's clock that stands still while the display sleeps.
#include "platform/pausable_clock.h"

#include <gtest/gtest.h>

namespace kumoyomi {
namespace {

TEST(PausableClock, StandsStillWhilePausedAndGoesOnFromThere) {
  enum Op { kRead, kPause, kResume };
  struct Step {
    Op op;
    uint64_t real;
    uint64_t expected;  // the clock's time after the step
  };
  const Step steps[] = {
      {kRead, 1000, 1000},
      {kPause, 1500, 1500},
      {kRead, 9000, 1500},    // nothing moves while paused
      {kPause, 9500, 1500},   // a second pause changes nothing
      {kResume, 10000, 1500}, // goes on from where it stopped
      {kRead, 10025, 1525},
      {kResume, 10100, 1600}, // resuming a running clock changes nothing
      {kPause, 20000, 11500},
      {kResume, 20000, 11500},  // paused for no time at all
      {kRead, 20001, 11501},
  };
  PausableClock clock;
  for (const Step& s : steps) {
    if (s.op == kPause) clock.Pause(s.real);
    if (s.op == kResume) clock.Resume(s.real);
    EXPECT_EQ(clock.Now(s.real), s.expected) << "at real " << s.real;
    EXPECT_EQ(clock.paused(), s.op == kPause || (s.op == kRead && s.real == 9000)) << "at real " << s.real;
  }
}

}  // namespace
}  // namespace kumoyomi
