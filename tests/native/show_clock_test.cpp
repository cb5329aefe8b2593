/*
 * Checks the analogue clock from the angle arithmetic up to the sprites on screen. The angle and
 * end-point functions are tested on their own; the other tests create the show, step it frame by
 * frame and read back the recorded bitmap drawing, the trace lines and the queued scene. Settings
 * have to be written before Create, which already turns the clock on from them, while the host's
 * local time may be changed between frames to see which ticks redraw the hands.
 */
#include <gtest/gtest.h>

#include "saver/show/clock_hands.h"
#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

std::string Pt(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

// At 480 pixels the centre is 240,240; the hour hand reaches 140 pixels, the other two 190. For
// 13:45:30 the hour angle is 1 * 30 + 45 * 0.5 = 52.5, the seconds left out, and the minute angle
// 45 * 6 + 30 * 0.1 = 273. Angles run clockwise from the top, so 52.5 degrees ends at 240 + 111,
// 240 - 85.
TEST(ClockHandsTest, EndPointsOnA480PixelScreen) {
  struct Case { int h, m, s; const char* hour; const char* minute; const char* second; };
  const Case cases[] = {
      {13, 45, 30, "351,155", "50,230", "240,430"},  // 52.5, 273 and 180 degrees
      {0, 0, 0, "240,100", "240,50", "240,50"},      // straight up
      {12, 0, 0, "240,100", "240,50", "240,50"},     // 360 degrees: up as well
      {18, 0, 0, "240,380", "240,50", "240,50"},     // afternoon hours fold onto the dial
      {15, 30, 0, "375,276", "240,430", "240,50"},   // the hour hand moves on with the minutes
      {10, 15, 15, "129,155", "430,245", "430,240"}, // the minute hand moves on with the seconds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m << ":" << c.s);
    const ClockHandEnds e = HandEnds(HandAngles(c.h, c.m, c.s), 480);
    EXPECT_EQ(Pt(e.Hour), c.hour);
    EXPECT_EQ(Pt(e.Minute), c.minute);
    EXPECT_EQ(Pt(e.Second), c.second);
  }
  const ClockHandAngles a = HandAngles(13, 45, 30);
  EXPECT_DOUBLE_EQ(a.Hour, 52.5);
  EXPECT_NEAR(a.Minute, 273.0, 1e-9);
  EXPECT_DOUBLE_EQ(a.Second, 180.0);
}

class ClockTest : public ShowFixture {
 protected:
  void Settings(const std::u16string& text) { host.PutFile(kSettingsFile, Sjis(text)); }
  size_t Loads() const { return graphics.bitmap_loads.size(); }
  // Compares all that follows the first space, so the time stamp is skipped and the rest has to
  // match in full, not just at its end. A line without a space is compared whole, since npos + 1
  // wraps to 0.
  bool Traced(const std::string& suffix) {
    for (const std::string& l : trace.lines)
      if (l.size() >= suffix.size() && l.compare(l.find(' ') + 1, std::string::npos, suffix) == 0) return true;
    return false;
  }
};

TEST_F(ClockTest, HandsAreDrawnWithPensOnTheBitmapAndKeyedIntoTheTexture) {
  Settings(u"[Clock]\r\nVisible=1\r\nSecondVisible=1\r\n");
  host.local_time = {13, 45, 30};
  KumoyomiShowImpl& s = Create();
  EXPECT_TRUE(Traced("clock on"));
  RunFrames(1);
  ASSERT_EQ(Loads(), 1u);
  EXPECT_EQ(graphics.bitmap_loads[0].texture_id, s.ClockTexture->id());
  // The order matters: a fill after the lines would wipe out the hands. Each line entry gives the
  // pen width, the colour and both ends.
  EXPECT_EQ(graphics.bitmap_loads[0].drawn,
            (std::vector<std::string>{"fill FFFFFF", "line 8 000000 240,240 351,155", "line 6 000000 240,240 50,230",
                                      "line 4 FFFF00 240,240 240,430"}));
  EXPECT_EQ(s.ClockTexture->Width(), 480);
  EXPECT_EQ(s.ClockTexture->Height(), 480);
  EXPECT_EQ(s.ClockTexture->clear_color(), 0x00FFFFFFu);
  // No hand reaches the corner, so this pixel is bare paper. The top byte is its alpha; at 0 the
  // dial queued beneath shows through.
  EXPECT_EQ(s.ClockTexture->pixels().at(0, 0) >> 24, 0u) << "the white paper is keyed away";
  EXPECT_TRUE(Traced("hands 13:45:30"));
}

TEST_F(ClockTest, WithoutTheSecondHandTwoHandsAreDrawn) {
  Settings(u"[Clock]\r\nVisible=1\r\n");
  host.local_time = {13, 45, 30};
  Create();
  RunFrames(1);
  ASSERT_EQ(Loads(), 1u);
  EXPECT_EQ(graphics.bitmap_loads[0].drawn, (std::vector<std::string>{"fill FFFFFF", "line 8 000000 240,240 351,155",
                                                                      "line 6 000000 240,240 50,230"}));
}

TEST_F(ClockTest, HandsAreRedrawnAtATickOnlyWhenTheRuleHolds) {
  struct Case { bool second_hand; Host::TimeOfDay later; bool redrawn; };
  const Case cases[] = {
      {false, {10, 8, 30}, false},  // same minute: the texture keeps its hands
      {false, {10, 9, 0}, true},    // a new minute
      {false, {11, 8, 0}, false},   // a new hour at the same minute number: the rule looks at minutes only
      {true, {10, 8, 1}, true},     // with the second hand, every tick
      {true, {10, 8, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.second_hand << " " << c.later.Hour << ":" << c.later.Minute << ":"
                                      << c.later.Second);
    // The recorder outlives each Create, so the loads of the previous case have to go before
    // counting.
    graphics.bitmap_loads.clear();
    Settings(c.second_hand ? u"[Clock]\r\nVisible=1\r\nSecondVisible=1\r\n" : u"[Clock]\r\nVisible=1\r\n");
    host.local_time = {10, 8, 0};
    Create();
    RunFrames(1);
    ASSERT_EQ(Loads(), 1u);
    host.local_time = c.later;
    // The first frame was frame 0, itself a tick; these end at frame 39.
    RunFrames(39);
    EXPECT_EQ(Loads(), 1u) << "no redraw between ticks";
    RunFrames(1);  // frame 40: a tick
    EXPECT_EQ(Loads(), c.redrawn ? 2u : 1u);
  }
}

// Started at minute 0, which LastMinute starts with, the minute rule alone would leave the
// clock without hands for up to a minute.
TEST_F(ClockTest, FirstFrameDrawsTheHandsAtTheMinuteLastMinuteStartsWith) {
  Settings(u"[Clock]\r\nVisible=1\r\n");
  host.local_time = {10, 0, 30};
  KumoyomiShowImpl& s = Create();
  // Guards the premise: with any other start value the minute rule alone would draw the hands and
  // the test would prove nothing.
  ASSERT_EQ(s.LastMinute, 0);
  RunFrames(1);
  ASSERT_EQ(Loads(), 1u);
  EXPECT_EQ(graphics.bitmap_loads[0].drawn.size(), 3u);
}

TEST_F(ClockTest, DialIsDrawnEveryFrameInItsPlaces) {
  Settings(u"[Clock]\r\nVisible=1\r\n");
  KumoyomiShowImpl& s = Create();
  // The second frame is no tick, so the dial has to be queued again even when the hands are not
  // redrawn.
  RunFrames(2);
  const int w1 = s.Point1Texture->Width(), h1 = s.Point1Texture->Height();
  const int w2 = s.Point2Texture->Width(), h2 = s.Point2Texture->Height();
  const std::vector<std::string> names = SceneNames();
  // The scene is checked by index: 0 background, 1 to 60 marks, 61 to 72 numerals, 73 the hands,
  // 74 the centre point.
  ASSERT_GE(names.size(), 75u);
  EXPECT_EQ(names[0], "background");
  const std::vector<QueuedSprite>& scene = graphics.last_scene;
  // Marks at radius 230: hour places as half-size Point1, the others Point2, centred.
  struct Mark { int i, cx, cy; };
  for (const Mark& m : {Mark{0, 240, 10}, Mark{15, 470, 240}, Mark{30, 240, 470}, Mark{45, 10, 240}})
    EXPECT_EQ(scene[1 + m.i], (QueuedSprite{s.Point1Texture->id(), m.cx - w1 / 4, m.cy - h1 / 4, w1 / 2, h1 / 2,
                                            0xFFFFFFFF}));
  const TPoint one = PointOnCircle(240, 240, 6, 230);
  EXPECT_EQ(Pt(one), "264,11");
  EXPECT_EQ(scene[2], (QueuedSprite{s.Point2Texture->id(), 264 - w2 / 2, 11 - h2 / 2, w2, h2, 0xFFFFFFFF}));
  for (int i = 0; i < 60; ++i) EXPECT_EQ(names[1 + size_t(i)], i % 5 ? "point2" : "point1") << i;
  // Numerals at radius 190, 0 at the top.
  struct Numeral { int j, cx, cy; };
  for (const Numeral& n : {Numeral{0, 240, 50}, Numeral{3, 430, 240}, Numeral{6, 240, 430}, Numeral{9, 50, 240}}) {
    const Texture& t = *s.NumberTextures[n.j];
    EXPECT_EQ(scene[61 + size_t(n.j)],
              (QueuedSprite{t.id(), n.cx - t.Width() / 2, n.cy - t.Height() / 2, t.Width(), t.Height(), 0xFFFFFFFF}));
  }
  EXPECT_EQ(scene[73], (QueuedSprite{s.ClockTexture->id(), 0, 0, 480, 480, 0xFFFFFFFF}));
  EXPECT_EQ(scene[74], (QueuedSprite{s.Point1Texture->id(), 240 - w1 / 2, 240 - h1 / 2, w1, h1, 0xFFFFFFFF}));
  EXPECT_EQ(names[75], "shark") << "meanings and readings follow, none shown yet";
  EXPECT_TRUE(Drawn("hint").empty()) << "no Ctrl hint while the clock shows";
}

TEST_F(ClockTest, WithoutSettingsTheClockIsHiddenUntilCtrl) {
  KumoyomiShowImpl& s = Create();
  // Takes in the ticks at frames 0 and 40; neither may load hands for a hidden clock.
  RunFrames(41);
  EXPECT_FALSE(s.ClockVisible);
  EXPECT_EQ(Loads(), 0u);
  EXPECT_TRUE(Drawn("clock").empty());
  EXPECT_EQ(Drawn("hint").size(), 1u);
}

TEST_F(ClockTest, CtrlClockShowsCurrentHandsAtOnceAndGoesAfterAMinute) {
  host.local_time = {9, 0, 0};  // minute 0, as LastMinute starts
  KumoyomiShowImpl& s = Create();
  RunFrames(10);  // between two ticks
  // The key arrives while the next frame handles its messages, so the clock is on after that frame
  // and its hands are checked one frame later. Frames 10 and 11 are no ticks, so the tick rule
  // cannot supply the hands.
  host.At(host.now_ms, [this] { show->FormKeyDown(0x11, true); });
  RunFrames(1);
  EXPECT_TRUE(s.ClockVisible && s.CtrlClockOn);
  EXPECT_TRUE(Traced("clock on"));
  RunFrames(1);
  ASSERT_EQ(Loads(), 1u) << "the frame after the key draws the hands, not the next tick";
  EXPECT_EQ(graphics.bitmap_loads[0].drawn.size(), 3u) << "the one-minute clock has no second hand";
  EXPECT_EQ(Drawn("clock").size(), 1u);
  EXPECT_TRUE(Drawn("hint").empty());
  // 60000 ms are 2400 frames of 25 ms, within the limit of 3000. The end is noticed only when a
  // frame runs, hence up to one frame late.
  ASSERT_TRUE(RunUntil([&] { return !s.ClockVisible; }, 3000));
  EXPECT_GE(s.LastFrameTime, s.CtrlClockStart + 60000);
  EXPECT_LT(s.LastFrameTime, s.CtrlClockStart + 60000 + 25);
  EXPECT_TRUE(Traced("clock off"));
  EXPECT_EQ(Drawn("hint").size(), 1u);

  // An hour later at the same minute number the hands are those of the new time.
  host.Advance(3600000);
  host.local_time = {10, 0, 0};
  const size_t loads = Loads();
  // Called ahead of the frame, not during its messages, so this very frame has to draw. At 10:00
  // the hour hand stands at 300 degrees: 240 - 121, 240 - 70 gives 119,170.
  show->FormKeyDown(0x11, true);
  RunFrames(1);
  ASSERT_EQ(Loads(), loads + 1);
  EXPECT_EQ(graphics.bitmap_loads.back().drawn[1], "line 8 000000 240,240 119,170");
}

}  // namespace
}  // namespace kumoyomi::testing
