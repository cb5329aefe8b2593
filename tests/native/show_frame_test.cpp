/*
 * Drives the show through its idle handler on a fake clock and checks what a frame does, when and
 * in which order. A call less than 25 ms after the last frame does nothing; a due one clears,
 * handles messages, renders the queued sprites and sleeps off most of the time left. On top of
 * that come the longer timers, counted in frames or milliseconds, and the two ways of meeting a
 * lost device. Several tests write the show's state directly, so the frames run beforehand decide
 * whether a tick can overwrite it.
 */
#include <gtest/gtest.h>

#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

using FrameTest = ShowFixture;

TEST_F(FrameTest, IdleCallsBeforeTheFrameIsDueDoNothing) {
  KumoyomiShowImpl& s = Create();
  std::vector<std::string> calls;
  // Host and graphics write to one list, so a stray call from either side, even a Sleep, makes the
  // test fail.
  host.calls = graphics.calls = &calls;
  for (int t = 0; t < 25; ++t) {
    host.now_ms = kClockStart + uint64_t(t);
    bool done = true;
    // In the VCL, a Done left true lets the application wait for the next message, which would
    // stall the animation. Even a call with nothing to do therefore has to set it to false.
    show->ApplicationEvents1Idle(done);
    EXPECT_FALSE(done);
  }
  EXPECT_TRUE(calls.empty());
  // The last frame time starts at the moment of creation, so the first frame is due 25 ms later,
  // not at once.
  EXPECT_EQ(s.LastFrameTime, kClockStart);

  host.now_ms = kClockStart + 25;
  bool done = true;
  show->ApplicationEvents1Idle(done);
  EXPECT_FALSE(done);
  EXPECT_EQ(graphics.presents, 1u);
  EXPECT_EQ(s.LastFrameTime, kClockStart + 25);
}

TEST_F(FrameTest, SleepsUntilThreeMillisecondsBeforeTheNextFrame) {
  struct Case { uint64_t frame_ms; int sleep; };  // sleep -1: none
  // The sleep is 25 - 3 - frame_ms: a frame of 10 ms leaves 12. At 22 nothing is left, and at 30
  // the result would be -8, which must not become a huge unsigned wait.
  for (const Case& c : {Case{0, 22}, Case{10, 12}, Case{21, 1}, Case{22, -1}, Case{30, -1}}) {
    SCOPED_TRACE(c.frame_ms);
    KumoyomiShowImpl& s = Create();
    host.now_ms = s.LastFrameTime + 25;
    // The frame takes frame_ms: the time passes while it handles its messages.
    host.At(host.now_ms, [this, c] { host.Advance(c.frame_ms); });
    std::vector<std::string> calls;
    host.calls = &calls;
    bool done = true;
    show->ApplicationEvents1Idle(done);
    // The list lives only for this round of the loop, so the host has to let go of it before the
    // next Create.
    host.calls = nullptr;
    std::vector<std::string> sleeps;
    for (const std::string& call : calls)
      if (call.rfind("Sleep", 0) == 0) sleeps.push_back(call);
    if (c.sleep < 0)
      EXPECT_TRUE(sleeps.empty());
    else
      EXPECT_EQ(sleeps, std::vector<std::string>{"Sleep " + std::to_string(c.sleep)});
  }
}

TEST_F(FrameTest, FramesComeEvery25Milliseconds) {
  services.trace_frames = true;
  Create();
  // Drops the start-up lines. The stamps count from the start of the show, so the first frame
  // reads 25.
  trace.lines.clear();
  RunFrames(4);
  std::vector<std::string> frames;
  for (const std::string& line : trace.lines)
    if (line.find(" frame ") != std::string::npos) frames.push_back(line);
  EXPECT_EQ(frames, (std::vector<std::string>{"25 frame 0", "50 frame 1", "75 frame 2", "100 frame 3"}));
}

TEST_F(FrameTest, DeferredStartRunsOnceAt500Milliseconds) {
  for (bool with_file : {false, true}) {
    SCOPED_TRACE(with_file);
    if (with_file) host.PutFile(kSettingsFile, Sjis(u"[Imi]\r\nHyoji=1\r\n"));
    KumoyomiShowImpl& s = Create();
    std::vector<std::string> calls;
    // Recording begins after Create, so reads made while the show is being built stay out of the
    // count below.
    host.calls = &calls;
    const std::string read = "ReadFile " + Utf16ToUtf8(kSettingsFile);
    RunFrames(19);  // up to 475 ms
    EXPECT_FALSE(s.DeferredDone);
    EXPECT_FALSE(s.MeaningAlways);
    RunFrames(1);  // 500 ms
    EXPECT_TRUE(s.DeferredDone);
    // Without the file the read is still tried, and the default stays off.
    EXPECT_EQ(s.MeaningAlways, with_file);
    EXPECT_FALSE(s.BgmOn);
    // Another 2.5 seconds, in which no second read may happen.
    RunFrames(100);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), read), 1);
    host.calls = nullptr;
  }
}

TEST_F(FrameTest, SceneIsDrawnInItsFixedOrder) {
  KumoyomiShowImpl& s = Create();
  // Switches on parts that show only in some states, so that one frame holds them all. Only row 1
  // is marked as done, so only its reading may appear.
  s.MeaningAlways = true;
  s.IdiomDone[1] = 1;
  s.TextToTexture(*s.ReadingTextures[1], u"よみ", *s.SmallTextWriter);
  s.ExplosionVisible = true;
  s.ExplosionX = 100;
  s.ExplosionY = 120;
  std::vector<std::string> calls;
  host.calls = graphics.calls = &calls;
  RunFrames(1);

  // Clear, then the messages, then everything queued for the one render.
  const std::vector<std::string> frame_calls(calls.begin(), calls.end());
  std::vector<std::string> main_calls;
  for (const std::string& c : frame_calls)
    if (c == "BeginScene" || c == "Clear" || c == "ProcessMessages" || c == "RenderScene" || c == "EndScene" ||
        c == "Present")
      main_calls.push_back(c);
  EXPECT_EQ(main_calls,
            (std::vector<std::string>{"BeginScene", "Clear", "ProcessMessages", "RenderScene", "EndScene", "Present"}));
  EXPECT_EQ(graphics.last_clear_color, 0u);

  // Each of the three rows has up to three lines of meaning, numbered 3 * k + j. An empty line
  // queues neither text nor panel, so the length of this part depends on the idioms dealt.
  std::vector<std::string> expected = {"background"};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      if (!s.MeaningLines[3 * k + j].empty()) {
        expected.push_back("meaningpanel" + std::to_string(3 * k + j));
        expected.push_back("meaning" + std::to_string(3 * k + j));
      }
  expected.insert(expected.end(), {"readingpanel1", "reading1", "shark"});
  for (int i = 0; i < 12; ++i) expected.push_back("ball" + std::to_string(i % 4));
  for (int i = 0; i < 12; ++i) expected.push_back("char" + std::to_string(i));
  expected.insert(expected.end(), {"explosion", "hintpanel", "hint"});
  EXPECT_EQ(SceneNames(), expected);

  EXPECT_EQ(graphics.last_scene.front(), (QueuedSprite{s.BackgroundTexture->id(), 0, 0, 640, 480, 0xFFFFFFFF}));
  const std::vector<QueuedSprite> scene = graphics.last_scene;
  // Counted from the end because the meanings in front vary in number: 12 balls, 12 characters,
  // the explosion, the hint panel and the hint make 27.
  const size_t first_ball = expected.size() - 27;
  for (int i = 0; i < 12; ++i) {
    // Read after the frame, so the balls have to be drawn where this frame's move left them, not
    // one step behind.
    const TBall& b = s.Balls[i];
    EXPECT_EQ(scene[first_ball + i], (QueuedSprite{s.BallTextures[i % 4]->id(), b.X, b.Y, 30, 30, 0xFFFFFFFF}));
    const Texture& ch = *s.CharTextures[i];
    EXPECT_EQ(scene[first_ball + 12 + i],
              (QueuedSprite{ch.id(), b.X + 3, b.Y + 3, ch.Width(), ch.Height(), i % 4 < 2 ? 0xFF000000u : 0xFFFFFFFFu}));
  }
  EXPECT_EQ(Drawn("explosion").at(0), (QueuedSprite{s.ExplosionTexture->id(), 100, 120, 40, 40, 0x80FFFFFF}));
  EXPECT_EQ(Drawn("shark").at(0), (QueuedSprite{s.SharkTexture->id(), s.SharkX, s.SharkY, s.SharkTexture->Width(),
                                                 s.SharkTexture->Height(), 0xFFFFFFFF}));
}

TEST_F(FrameTest, LostDeviceEndsTheShowWithoutDrawing) {
  // Here even kNotReset, which the window path answers with a reset, ends the show.
  for (DeviceLevel level : {DeviceLevel::kLost, DeviceLevel::kNotReset, DeviceLevel::kFailed}) {
    SCOPED_TRACE(static_cast<int>(level));
    Create();
    // The previous level left this set; without clearing it the check below would pass by itself.
    host.terminated = false;
    graphics.clears = graphics.presents = 0;
    graphics.level = level;
    host.Advance(25);
    bool done = true;
    show->ApplicationEvents1Idle(done);
    EXPECT_FALSE(done);
    EXPECT_TRUE(host.terminated);
    EXPECT_EQ(graphics.clears, 0u);
    EXPECT_EQ(graphics.presents, 0u);
    EXPECT_EQ(graphics.resets, 0u);
    EXPECT_TRUE(graphics.queue.empty());
  }
}

// The window path outlives a lost device: the frames go on unseen while it is lost, it is
// reset as soon as it can be, and only a reset that fails ends the show (with a log line).
TEST_F(FrameTest, TheWindowPathResetsALostDeviceAndPlaysOn) {
  using L = DeviceLevel;
  struct Step {
    L level;        // what the device answers before this frame
    L reset_level;  // and after a reset
    // The running total of the case, not of the step: the last step of the first case expects 1
    // although it needs no reset itself.
    uint64_t resets;
    bool ends;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"lost for a while, then reset", {{L::kLost, L::kOk, 0, false}, {L::kLost, L::kOk, 0, false},
                                        {L::kNotReset, L::kOk, 1, false}, {L::kOk, L::kOk, 1, false}}},
      {"lost again during the reset", {{L::kNotReset, L::kLost, 1, false}, {L::kNotReset, L::kOk, 2, false}}},
      {"the reset fails", {{L::kLost, L::kOk, 0, false}, {L::kNotReset, L::kFailed, 1, true}}},
      {"the device fails otherwise", {{L::kFailed, L::kOk, 0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graphics.path = DisplayPath::kWindow;
    // The previous case may have left a failed device behind.
    graphics.level = graphics.reset_level = L::kOk;
    graphics.log_lines.clear();
    graphics.resets = 0;
    KumoyomiShowImpl& s = Create();
    host.terminated = false;
    // The loss has to strike a game already under way.
    RunFrames(3);
    for (const Step& step : c.steps) {
      graphics.level = step.level;
      graphics.reset_level = step.reset_level;
      const uint64_t presents = graphics.presents, frame = s.FrameCount;
      const auto balls = s.Balls[0];
      host.Advance(25);
      bool done = true;
      show->ApplicationEvents1Idle(done);
      EXPECT_EQ(graphics.resets, step.resets);
      EXPECT_EQ(host.terminated, step.ends);
      // The frame that ends the show is counted too, though it presents nothing.
      EXPECT_EQ(s.FrameCount, frame + 1);
      if (step.ends) {
        EXPECT_EQ(graphics.presents, presents);
        break;
      }
      // Drawn (unseen while lost): the game moves on.
      EXPECT_EQ(graphics.presents, presents + 1);
      // One axis is enough, as a ball may move straight along the other.
      EXPECT_TRUE(s.Balls[0].X != balls.X || s.Balls[0].Y != balls.Y);
    }
    // Only a reset that was tried and failed is logged. A device in kFailed ends the show without
    // a line, and a reset answered with kLost is simply tried again in the next frame.
    const bool reset_failed = std::any_of(c.steps.begin(), c.steps.end(), [](const Step& st) {
      return st.level == L::kNotReset && st.reset_level != L::kOk && st.reset_level != L::kLost;
    });
    EXPECT_EQ(graphics.log_lines, reset_failed ? std::vector<std::string>{"IDirect3DDevice9::Reset failed"}
                                               : std::vector<std::string>{});
  }
}

TEST_F(FrameTest, NextGameBegins5000MillisecondsAfterTheLastIdiom) {
  KumoyomiShowImpl& s = Create();
  // The limit is in frames: 40 a second for 30 minutes, 72000 in all.
  ASSERT_TRUE(RunUntil([&] { return s.GameOver; }, 40 * 60 * 30)) << "a game ends within half an hour";
  const uint64_t over = s.GameOverTime;
  EXPECT_EQ(over, s.LastFrameTime) << "set by a frame's move";
  const size_t deals = std::count_if(trace.lines.begin(), trace.lines.end(),
                                     [](const std::string& l) { return l.find(" deal ") != std::string::npos; });
  // The completed board stays: every ball in its slot, every slot filled.
  while (s.LastFrameTime + 25 < over + 5000) {
    // The loop stops one frame short: 199 frames, up to 4975 ms, keep the finished board, and the
    // one at exactly 5000 ms deals again.
    RunFrames(1);
    ASSERT_TRUE(s.GameOver);
    for (const TBall& b : s.Balls) ASSERT_TRUE(!b.Free && b.VX == 0);
  }
  for (const auto& row : s.Kaitoran)
    for (const TKaitoran& k : row) EXPECT_FALSE(k.Text.empty());
  RunFrames(1);
  EXPECT_EQ(s.LastFrameTime, over + 5000);
  EXPECT_FALSE(s.GameOver);
  EXPECT_EQ(std::count_if(trace.lines.begin(), trace.lines.end(),
                          [](const std::string& l) { return l.find(" deal ") != std::string::npos; }),
            static_cast<long>(deals + 1));
  // rfind from position 0 tests how the line begins. The stamp counts from StartTime, and the deal
  // has to be the last thing traced.
  EXPECT_EQ(trace.lines.back().rfind(std::to_string(over + 5000 - s.StartTime) + " deal ", 0), 0u) << trace.lines.back();
  EXPECT_EQ(s.IdiomDone, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(s.CurrentRow, -1);
  for (const TBall& b : s.Balls) EXPECT_TRUE(b.Free);
}

TEST_F(FrameTest, ClockTicksEvery40FramesAndTheSharkTurnsEveryFifthTick) {
  KumoyomiShowImpl& s = Create();
  RunFrames(1);
  EXPECT_EQ(s.TickFrames, 1) << "the first frame is a tick";
  EXPECT_EQ(s.SharkTurnCount, 1);
  RunFrames(159);  // frames 1..159: ticks at 40, 80, 120
  EXPECT_EQ(s.SharkTurnCount, 4);
  // Five ticks span 200 frames, but frame 0 already counted as one, so the first new course comes
  // after only 160.
  RunFrames(1);  // frame 160: the fifth tick draws a new course
  EXPECT_EQ(s.SharkTurnCount, 0);
  EXPECT_EQ(s.TickFrames, 1);
}

TEST_F(FrameTest, OneMinuteClockEndsAfter60000Milliseconds) {
  KumoyomiShowImpl& s = Create();
  s.CtrlClockOn = true;
  s.ClockVisible = true;
  // The offset of 10 puts the end between two frames. Counted from creation it falls at 60010 ms:
  // the frame at 60000 still shows the clock, and the one at 60025 takes it away.
  s.CtrlClockStart = host.now_ms + 10;
  ASSERT_TRUE(RunUntil([&] { return s.LastFrameTime + 25 >= s.CtrlClockStart + 60000; }, 3000));
  EXPECT_TRUE(s.ClockVisible);
  EXPECT_TRUE(Drawn("hint").empty());
  RunFrames(1);
  EXPECT_FALSE(s.CtrlClockOn);
  EXPECT_FALSE(s.ClockVisible);
  EXPECT_EQ(Drawn("hint").size(), 1u);
}

TEST_F(FrameTest, SharkMovesBeforeTheBallsSoACatchUsesThisFramesShark) {
  KumoyomiShowImpl& s = Create();
  // Uses up the tick of the first frame. The next frame is then no tick, so it cannot replace the
  // course set by hand below; advancing the clock alone runs no frame and brings no tick.
  RunFrames(1);
  SetGame(u"一期一会", u"以心伝心", u"花鳥風月");
  host.Advance(kNoCatchMs);
  // Where the shark will be after this frame's step: angle 1, centre (243, 60).
  s.SharkAngle = 0;
  s.SharkDirection = 0;
  s.SharkSpeed = 1;
  const TPoint centre = PointOnCircle(240, 240, 1, 180);
  ASSERT_EQ(centre.X, 243);
  // The shark of the last frame was far away; ball 0 ("一", the first character of row 0)
  // waits, still, where the shark arrives.
  s.SharkX = -500;
  // A catch test made before the shark moves would use this far-off place and find nothing.
  s.SharkY = -500;
  // A ball is 30 pixels wide and placed by its top left corner, so taking off 15 puts its middle
  // on the shark's centre.
  s.Balls[0] = {centre.X - 15, centre.Y - 15, 0, 0, true};
  trace.lines.clear();
  RunFrames(1);
  ASSERT_FALSE(trace.lines.empty());
  EXPECT_NE(trace.lines.back().find(" catch ball=0 "), std::string::npos) << trace.lines.back();
  EXPECT_EQ(s.CurrentRow, 0);
}

TEST_F(FrameTest, NewCourseDrawsDirectionThenSpeed) {
  int order_shows = 0;  // seeds whose course would differ with the draws the other way round
  for (uint64_t seed : {7u, 8u, 9u, 10u}) {
    SCOPED_TRACE(seed);
    services.seed = seed;
    KumoyomiShowImpl& s = Create();
    RunFrames(160);  // the fifth tick is the next frame
    ASSERT_EQ(s.SharkTurnCount, 4);
    // A copy of the generator replays the draws of the next frame without disturbing the show's
    // own sequence.
    Random before = s.random;
    RunFrames(1);
    ASSERT_EQ(s.SharkTurnCount, 0);
    Random same = before;
    // Separate statements fix the order of the draws, which C++ leaves open between function
    // arguments. Direction has to be the first draw of the frame: any other draw ahead of it would
    // shift the sequence and fail the test.
    const int32_t direction = same(2);
    const int32_t speed = same(3) + 1;
    EXPECT_EQ(s.SharkDirection, direction);
    EXPECT_EQ(s.SharkSpeed, speed);
    // The same numbers taken in the opposite order. With 2 directions and 3 speeds there are only
    // 6 courses, so a single seed may give the same one both ways; several seeds are tried and at
    // least one has to differ.
    Random swapped = before;
    const int32_t swapped_speed = swapped(3) + 1;
    if (swapped(2) != direction || swapped_speed != speed) ++order_shows;
  }
  EXPECT_GT(order_shows, 0) << "the seeds cannot tell the two orders apart";
}

}  // namespace
}  // namespace kumoyomi::testing
