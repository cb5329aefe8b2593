#include <gtest/gtest.h>

#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

using InputTest = ShowFixture;

TEST_F(InputTest, AnyKeyClosesTheShowOnce) {
  for (uint16_t key : {uint16_t{0x41}, uint16_t{0x1B}, uint16_t{0x11}}) {
    Create();
    const int closes = host.close_calls;
    show->FormKeyDown(key, false);
    EXPECT_TRUE(show->Closing());
    show->FormKeyPress(u'a');
    show->FormKeyDown(key, false);
    EXPECT_EQ(host.close_calls, closes + 1);
  }
}

TEST_F(InputTest, MouseMovesMoreThan10PixelsClose) {
  struct Case { int x, y; bool closes; };
  const Case cases[] = {{110, 110, false}, {90, 90, false}, {111, 100, true}, {89, 100, true},
                        {100, 111, true},  {100, 89, true}, {105, 95, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    KumoyomiShowImpl& s = Create();
    show->FormMouseMove(100, 100);  // the first event only records where the mouse is
    EXPECT_FALSE(show->Closing());
    EXPECT_EQ(std::make_pair(s.MouseStartX, s.MouseStartY), std::make_pair(100, 100));
    show->FormMouseMove(c.x, c.y);
    EXPECT_EQ(show->Closing(), c.closes);
    EXPECT_EQ(std::make_pair(s.MouseStartX, s.MouseStartY), std::make_pair(100, 100));
  }
}

TEST_F(InputTest, FirstMouseEventNeverCloses) {
  Create();
  show->FormMouseMove(639, 479);
  EXPECT_FALSE(show->Closing());
  show->FormMouseMove(635, 470);
  EXPECT_FALSE(show->Closing());
}

TEST_F(InputTest, InputArrivesInTheFrameAndTheFrameFinishes) {
  Create();
  host.At(kClockStart + 50, [this] { show->FormKeyDown(0x20, false); });
  RunFrames(1);
  EXPECT_FALSE(show->Closing());
  RunFrames(1);
  EXPECT_TRUE(show->Closing());
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(graphics.presents, 2u) << "the frame that handled the key was still presented";
  show->FormDestroy();
  EXPECT_TRUE(host.cursor_visible);
  EXPECT_EQ(host.timer_periods, 0);
}

}  // namespace
}  // namespace kumoyomi::testing
