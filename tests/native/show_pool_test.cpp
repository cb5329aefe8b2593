/*
 * Checks the rules of the ball pool by setting the show's fields by hand, making a move and
 * comparing the fields, sound counts and trace line that come out. The geometry helpers are tested
 * first, without a show; the rest runs on a fixture that deals three known idioms and parks the
 * shark. A ball goes from MoveFreeBall, where touching the shark may catch it, to MoveFlyingBall,
 * which carries it to its slot; a fourth character completes a row and the third row ends the
 * game. Where chance is involved, a copy of the show's generator is drawn from in the same order.
 */
#include <gtest/gtest.h>

#include "saver/show/show_geometry.h"
#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

// A tie goes to the even neighbour, so 1.5 and 2.5 both give 2 and -0.5 gives 0. 2.4999 is no tie
// and goes to the nearest.
TEST(ShowGeometry, RoundsHalvesToEven) {
  const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {-2.6, -3}};
  for (auto [v, r] : cases) EXPECT_EQ(RoundHalfEven(v), r) << v;
}

// Right and bottom are the first pixels outside: a rectangle ending at 30 has 29 as its last
// column, so one starting at 29 overlaps it and one starting at 30 does not. With no width, or
// right less than left, nothing overlaps.
TEST(ShowGeometry, RectsOverlapExcludesRightAndBottomEdges) {
  const TRect a{0, 0, 30, 30};
  EXPECT_TRUE(RectsOverlap(a, {29, 29, 59, 59}));
  EXPECT_FALSE(RectsOverlap(a, {30, 0, 60, 30}));
  EXPECT_FALSE(RectsOverlap(a, {0, 30, 30, 60}));
  EXPECT_FALSE(RectsOverlap(a, {10, 10, 10, 20})) << "an empty rectangle";
  EXPECT_FALSE(RectsOverlap({50, 50, 40, 60}, {0, 0, 100, 100})) << "a shark picture narrower than its insets";
}

// Eight sectors of 45 degrees, the first around 0: 339 to 360 and 0 to 23, then 24 to 68 and so
// on. Direction 0 uses the sector number itself. Direction 1 starts at 8 and counts down from 15,
// so sector 1 gives 15 and sector 7 gives 9. Both sides of the borders are listed for direction 0.
TEST(ShowGeometry, SharkPictureBySector) {
  struct Case { int angle, direction, picture; };
  const Case cases[] = {
      {0, 0, 0},    {23, 0, 0},   {24, 0, 1},   {68, 0, 1},   {69, 0, 2},  {113, 0, 2},  {114, 0, 3},
      {158, 0, 3},  {159, 0, 4},  {203, 0, 4},  {204, 0, 5},  {248, 0, 5}, {249, 0, 6},  {293, 0, 6},
      {294, 0, 7},  {338, 0, 7},  {339, 0, 0},  {360, 0, 0},  {0, 1, 8},   {23, 1, 8},   {24, 1, 15},
      {68, 1, 15},  {69, 1, 14},  {114, 1, 13}, {159, 1, 12}, {204, 1, 11}, {249, 1, 10}, {294, 1, 9},
      {338, 1, 9},  {339, 1, 8},  {360, 1, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(SharkPictureIndex(c.angle, c.direction), c.picture) << c.angle << "/" << c.direction;
}

class PoolTest : public ShowFixture {
 protected:
  // Sets up one contact that the tests below can repeat: known characters, a shark at a known
  // place and a clock at the first millisecond that allows a catch. Tests that need an earlier
  // time or another place overwrite these.
  void SetUp() override {
    Create();
    SetGame(u"一期一会", u"一心不乱", u"三々五々");
    // The shark's hit box (80 x 40 picture, 15 inset) is (215, 75) - (265, 85).
    impl().SharkX = 200;
    impl().SharkY = 60;
    host.now_ms = impl().StartTime + 2000;
  }

  // Ball i, still, touching the shark; one move. True when it was caught.
  bool Touch(int i) {
    KumoyomiShowImpl& s = impl();
    // A ball is 30 x 30, so this one covers (220, 60) to (250, 90) and crosses the hit box. The
    // order is X, Y, VX, VY, Free. Placing it afresh makes each call start from the same contact,
    // whatever an earlier move did.
    s.Balls[i] = {220, 60, 0, 0, true};
    s.MoveFreeBall(i);
    return !s.Balls[i].Free;
  }

  // Flies the caught ball i until it lands; the number of moves it took.
  int Fly(int i) {
    // A landed ball stays not Free with VX 0, so VX is what ends the count. A ball that CatchBall
    // lands at once gives 0 moves. The bound of 1000 keeps a flight that never lands from hanging
    // the test.
    int moves = 0;
    while (!impl().Balls[i].Free && impl().Balls[i].VX != 0 && moves < 1000) {
      impl().MoveFlyingBall(i);
      ++moves;
    }
    return moves;
  }

  // Writes the idiom's first characters straight into the slots of row r, as if they had been
  // caught. It leaves CurrentRow and IdiomDone alone, so a test that needs the row open sets
  // CurrentRow itself.
  void Fill(int r, int up_to_col) {
    const std::u16string& idiom = impl().Draw->GameIdioms[r];
    for (int c = 0; c < up_to_col; ++c) impl().Kaitoran[r][c].Text = idiom.substr(size_t(c), 1);
  }
};

// The time limit blocks the catch but not the contact: the ball is still moved 10 pixels towards
// (240, 240) on each axis and gets a new speed. One millisecond later the same contact is a catch.
TEST_F(PoolTest, NoCatchInTheFirst2000MillisecondsThoughBitesStillPush) {
  KumoyomiShowImpl& s = impl();
  host.now_ms = s.StartTime + 1999;
  EXPECT_FALSE(Touch(0));
  EXPECT_EQ(s.Balls[0].X, 230) << "pushed 10 towards the centre";
  EXPECT_EQ(s.Balls[0].Y, 70);
  EXPECT_NE(std::make_pair(s.Balls[0].VX, s.Balls[0].VY), std::make_pair(0, 0)) << "and bounced";
  EXPECT_EQ(sound.plays[kHit], 0u);
  host.now_ms = s.StartTime + 2000;
  EXPECT_TRUE(Touch(0));
  EXPECT_EQ(sound.plays[kHit], 1u);
}

TEST_F(PoolTest, CatchRules) {
  struct Case {
    const char* what;
    // -1 means that no row is open; the caught ball then chooses the row.
    int current_row;
    std::vector<std::pair<int, int>> filled;  // (row, columns filled from the left)
    bool flying;
    int ball;  // 0 一, 1 期, 2 一, 3 会, 4 一, 5 心, 6 不, 7 乱, 8 三, 9 々, 10 五, 11 々
    bool caught;
    int row, col;
  };
  // What counts is the character, not the ball: ball 4 is dealt from row 1, yet with no row open
  // it goes to row 0, which also begins with 一. Once a row is open, just its leftmost empty slot
  // can be filled, so with 一 in row 0 ball 1 (期) fits and ball 3 (会) has to wait.
  const Case cases[] = {
      {"first character of two rows opens the lower-numbered", -1, {}, false, 4, true, 0, 0},
      {"first row taken: the next row with that first character", -1, {{0, 4}}, false, 4, true, 1, 0},
      {"a first character that opens no row", -1, {}, false, 1, false, 0, 0},
      {"next character of the open row", 0, {{0, 1}}, false, 1, true, 0, 1},
      {"slots fill left to right only", 0, {{0, 1}}, false, 3, false, 0, 0},
      {"a repeated character fills its later place", 0, {{0, 2}}, false, 0, true, 0, 2},
      {"a character of another row while a row is open", 0, {{0, 1}}, false, 5, false, 0, 0},
      {"the first character of an empty row while a row is open", 0, {{0, 1}}, false, 8, false, 0, 0},
      {"repeated character: one ball", 2, {{2, 1}}, false, 9, true, 2, 1},
      {"repeated character: the other ball", 2, {{2, 1}}, false, 11, true, 2, 1},
      {"repeated character, last place: one ball", 2, {{2, 3}}, false, 9, true, 2, 3},
      {"repeated character, last place: the other ball", 2, {{2, 3}}, false, 11, true, 2, 3},
      {"no catch while a ball flies", 0, {{0, 1}}, true, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Deals again for each case, since slots filled by the case before would change the answer:
    // after row 0 was full, a case expecting column 1 of that row could not pass.
    SetGame(u"一期一会", u"一心不乱", u"三々五々");
    KumoyomiShowImpl& s = impl();
    s.CurrentRow = c.current_row;
    for (auto [r, n] : c.filled) Fill(r, n);
    s.BallFlying = c.flying;
    // The count runs on through the cases, so each one compares it with its value just before the
    // touch.
    const uint64_t hits = sound.plays[kHit];
    EXPECT_EQ(Touch(c.ball), c.caught);
    EXPECT_EQ(s.Balls[c.ball].X, 230) << "pushed either way";
    // A refused ball must leave the game as it was: no sound and the same open row. Row and col of
    // such a case are unused.
    if (!c.caught) {
      EXPECT_EQ(sound.plays[kHit], hits);
      EXPECT_EQ(s.CurrentRow, c.current_row);
      continue;
    }
    EXPECT_EQ(sound.plays[kHit], hits + 1);
    EXPECT_EQ(s.CurrentRow, c.row);
    EXPECT_EQ(s.TargetRow, c.row);
    EXPECT_EQ(s.TargetCol, c.col);
    EXPECT_TRUE(s.BallFlying);
    EXPECT_TRUE(s.ExplosionVisible);
    EXPECT_EQ(s.ExplosionX, 230) << "where the ball was after the push";
    EXPECT_EQ(s.ExplosionY, 70);
    // A trace line starts with the time and a space, so the comparison begins after the first
    // space.
    const std::string& line = trace.lines.back();
    EXPECT_EQ(line.substr(line.find(' ') + 1), "catch ball=" + std::to_string(c.ball) + " char=" +
                                                   Utf16ToUtf8(s.Draw->BallChars[c.ball]) + " row=" +
                                                   std::to_string(c.row) + " col=" + std::to_string(c.col));
  }
}

// The speed is fixed at the catch as the distance divided by 40, cut towards zero, and at least 1
// in X when the slot lies to the right. X alone decides the landing: from 100 to 480 is 380, 380 /
// 40 gives 9, and 43 moves of 9 are the first to reach 480. Both coordinates are then set to the
// slot's, which removes what the division left over.
TEST_F(PoolTest, CaughtBallFliesToItsSlotOnXAlone) {
  struct Case {
    int x, y, row, col;
    int vx, vy;  // flight speed; vx 0: landed at once
    int moves;   // moves until it lands
  };
  // Slots: (0, 0) at (480, 23), (2, 3) at (585, 263).
  const Case cases[] = {
      {100, 300, 0, 0, 9, -6, 43},   // -277 div 40 truncates towards zero
      {300, 100, 2, 3, 7, 4, 41},
      {400, 200, 0, 0, 2, -4, 40},   // a multiple of 40: 40 moves
      {401, 300, 0, 0, 1, -6, 79},   // just below 80: 79 moves
      {441, 200, 0, 0, 1, -4, 39},   // less than 40 to go: at least one pixel a move
      {479, 200, 0, 0, 1, -4, 1},
      {600, 50, 0, 0, -3, 0, 1},     // right of the slot: lands at the first move
      {480, 200, 0, 0, 0, 0, 0},     // level with the slot: lands at once
      {500, 200, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    SetGame(u"一期一会", u"一心不乱", u"三々五々");
    KumoyomiShowImpl& s = impl();
    // A catch in column 3 takes the last empty slot, so the three before it are filled first.
    if (c.col == 3) Fill(c.row, 3);
    s.CurrentRow = c.row;
    // Balls are dealt in idiom order here, four to a row, so this ball carries the character that
    // belongs in the slot.
    const int ball = c.row * 4 + c.col;
    // The speed of (2, 2) is there to show that CatchBall replaces it, also with 0 when the ball
    // lands at once.
    s.Balls[ball] = {c.x, c.y, 2, 2, true};
    s.CatchBall(ball, c.row, c.col);
    EXPECT_EQ(s.Balls[ball].VX, c.vx);
    EXPECT_EQ(s.Balls[ball].VY, c.vy);
    EXPECT_EQ(s.ExplosionX, c.x);
    EXPECT_EQ(Fly(ball), c.moves);
    const TKaitoran& slot = s.Kaitoran[c.row][c.col];
    EXPECT_EQ(s.Balls[ball].X, slot.X);
    EXPECT_EQ(s.Balls[ball].Y, slot.Y);
    EXPECT_FALSE(s.Balls[ball].Free);
    EXPECT_EQ(s.Balls[ball].VX, 0);
    EXPECT_EQ(slot.Text, s.Draw->BallChars[ball]);
    EXPECT_FALSE(s.BallFlying);
    EXPECT_FALSE(s.ExplosionVisible);
  }
}

// With 79 pixels to go in X the speed is 1, while Y still moves by -277 / 40 = -6. After 78 moves
// the ball is at Y 300 - 468 = -168, and the 79th move puts it in the slot. Y may leave the screen
// in flight and must not end it.
TEST_F(PoolTest, LongFlightPassesBeyondItsSlotBeforeLanding) {
  KumoyomiShowImpl& s = impl();
  s.Balls[0] = {401, 300, 0, 0, true};
  s.CatchBall(0, 0, 0);
  int lowest = s.Balls[0].Y;
  while (s.BallFlying) {
    s.MoveFlyingBall(0);
    // Skipped on the landing move, where Y has already been set to the slot's 23.
    if (s.BallFlying) lowest = std::min(lowest, s.Balls[0].Y);
  }
  EXPECT_LT(lowest, 0) << "off the top of the screen on the way";
  EXPECT_EQ(s.Balls[0].Y, 23);
}

// Landing in the last slot does several things in one move: it plays the sound, marks the row
// done, closes it by setting CurrentRow to -1 so that another can open, and writes the reading on
// its panel. With two rows unfinished the game goes on.
TEST_F(PoolTest, FourthCharacterCompletesTheRow) {
  KumoyomiShowImpl& s = impl();
  Fill(1, 3);
  s.CurrentRow = 1;
  s.CatchBall(7, 1, 3);  // 乱
  Fly(7);
  EXPECT_EQ(sound.plays[kSeikai], 1u);
  EXPECT_EQ(s.IdiomDone, (std::array<int32_t, 3>{0, 1, 0}));
  EXPECT_EQ(s.CurrentRow, -1);
  EXPECT_FALSE(s.GameOver);
  const std::u16string& reading = s.Catalogue.Reading(s.Draw->GameNumbers[1]);
  EXPECT_EQ(s.ReadingTextures[1]->Width(), s.SmallTextWriter->TextWidth(reading) + 3);
  EXPECT_EQ(s.ReadingPanels[1]->pixels().at(0, 0), kReadingPanelColor);
  EXPECT_EQ(trace.lines.back().substr(trace.lines.back().find(' ') + 1), "complete row=1");
}

TEST_F(PoolTest, GameIsOverWhenTheThirdRowIsCompleteWhateverTheOrder) {
  const std::array<int, 3> orders[] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
    SetGame(u"一期一会", u"一心不乱", u"三々五々");
    KumoyomiShowImpl& s = impl();
    // The order before this one ended with GameOver set, and the checks inside the loop need it to
    // start false.
    s.GameOver = false;
    for (int n = 0; n < 3; ++n) {
      const int r = order[n];
      Fill(r, 3);
      s.CurrentRow = r;
      // Puts the ball left of column 3 at X 585, so that it has a real flight: 285 / 40 gives a
      // speed of 7.
      s.Balls[4 * r + 3] = {300, 300, 0, 0, true};
      s.CatchBall(4 * r + 3, r, 3);
      Fly(4 * r + 3);
      EXPECT_EQ(s.GameOver, n == 2);
    }
    // The clock stands still in this test, so the time taken at the landing equals the time now.
    EXPECT_EQ(s.GameOverTime, host.now_ms);
    EXPECT_EQ(trace.lines.back().substr(trace.lines.back().find(' ') + 1), "gameover");
  }
}

// The moved ball gives way by the overlap plus one pixel on each axis. From (200, 200) against
// (200, 220) the overlaps are 30 and 10, so it goes 31 left and 11 up, to (169, 189). At the rim,
// 195 pixels from (240, 240), it is pushed 5 towards the middle. The sign comes from the ball's
// corner, not its centre: Y 225 is pushed down to 230 although the centre is at 240.
TEST_F(PoolTest, FreeBallsPushApartAndBounceOffTheRim) {
  struct Case {
    TBall i, j;
    int x, y;  // ball i after its move
  };
  const Case cases[] = {
      {{100, 100, 0, 0, true}, {129, 129, 0, 0, true}, 98, 98},    // one pixel of overlap each way
      {{130, 130, 0, 0, true}, {101, 101, 0, 0, true}, 132, 132},
      {{200, 200, 0, 0, true}, {200, 220, 0, 0, true}, 169, 189},  // level in X: placed to the left
      {{100, 100, 0, 0, true}, {130, 100, 0, 0, true}, 100, 100},  // touching only
      {{100, 100, 0, 0, true}, {110, 110, 5, 0, false}, 100, 100}, // a flying ball takes no part
      {{420, 225, 0, 0, true}, {0, 0, 0, 0, false}, 415, 230},     // centre on the rim
      {{419, 225, 0, 0, true}, {0, 0, 0, 0, false}, 419, 225},     // just inside
      {{240, 435, 0, 0, true}, {0, 0, 0, 0, false}, 240, 430},     // X of 240: no push in X
      {{100, 100, 2, -1, true}, {0, 0, 0, 0, false}, 102, 99},     // a free move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.i.X << "," << c.i.Y);
    KumoyomiShowImpl& s = impl();
    // Parks the balls outside the pool and not Free, and the shark far away, so that a case meets
    // just the two balls it names.
    for (TBall& b : s.Balls) b = {-500, -500, 0, 0, false};
    s.SharkX = -1000;
    s.Balls[0] = c.i;
    s.Balls[1] = c.j;
    s.MoveFreeBall(0);
    EXPECT_EQ(s.Balls[0].X, c.x);
    EXPECT_EQ(s.Balls[0].Y, c.y);
    EXPECT_EQ(s.Balls[1].X, c.j.X) << "the other ball stays";
  }
}

// Each speed is reversed, changed by -2 to 2 and held within -3 to 3. If both come out 0, both are
// drawn again from 1 to 3. The copy must be taken after the seed and before the bounce, and must
// draw X before Y, or the two sequences part.
TEST_F(PoolTest, BounceBallNeverLeavesABallAtRest) {
  KumoyomiShowImpl& s = impl();
  for (uint64_t seed = 1; seed <= 40; ++seed)
    for (int vx = -3; vx <= 3; ++vx)
      for (int vy = -3; vy <= 3; ++vy) {
        s.random.Seed(seed);
        Random replica = s.random;
        s.Balls[0] = {200, 200, vx, vy, true};
        s.BounceBall(0);
        int ex = std::clamp(-vx + (2 - replica(5)), -3, 3);
        int ey = std::clamp(-vy + (2 - replica(5)), -3, 3);
        if (ex == 0 && ey == 0) {
          ex = replica(3) + 1;
          ey = replica(3) + 1;
        }
        ASSERT_EQ(std::make_pair(s.Balls[0].VX, s.Balls[0].VY), std::make_pair(ex, ey)) << seed << " " << vx << " " << vy;
        ASSERT_NE(std::make_pair(ex, ey), std::make_pair(0, 0));
      }
  // (2, 2) with both random terms +2 would stop: it restarts down and to the right.
  uint64_t seed = 1;
  // Looks for a seed whose first two draws are 0, since 2 - 0 is the +2 that turns a reversed -2
  // into 0. Each seed gets a fresh generator, so both draws are its first.
  for (;; ++seed) {
    Random r(seed);
    if (r(5) == 0 && r(5) == 0) break;
  }
  s.random.Seed(seed);
  s.Balls[0] = {200, 200, 2, 2, true};
  s.BounceBall(0);
  EXPECT_GE(s.Balls[0].VX, 1);
  EXPECT_GE(s.Balls[0].VY, 1);
}

// Three columns and four rows, 60 pixels apart from (150, 150): ball 7 starts at (210, 270).
// Speeds are -2 to 2, and a ball that would stand still gets 1 or 2 on both axes. Those draws come
// ball by ball and the shark's speed after the twelfth, so a draw added between them breaks the
// comparison.
TEST_F(PoolTest, NewGamePutsBallsOnTheGridWithSmallSpeeds) {
  KumoyomiShowImpl& s = impl();
  s.SharkAngle = 123;
  s.SharkDirection = 1;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    s.random.Seed(seed);
    Random replica = s.random;
    // Leaves traces of an earlier game, so that the checks below show NewGame clearing them and
    // not fields that were empty anyway.
    s.GameOver = true;
    s.Kaitoran[1][2].Text.assign(1, u'心');
    s.IdiomDone[2] = 1;
    s.CurrentRow = 1;
    s.NewGame();
    for (int i = 0; i < 12; ++i) {
      const TBall& b = s.Balls[i];
      EXPECT_EQ(b.X, 150 + 60 * (i % 3));
      EXPECT_EQ(b.Y, 150 + 60 * (i / 3));
      int vx = replica(5) - 2, vy = replica(5) - 2;
      if (vx == 0 && vy == 0) {
        vx = replica(2) + 1;
        vy = replica(2) + 1;
      }
      ASSERT_EQ(std::make_pair(b.VX, b.VY), std::make_pair(vx, vy)) << seed << " ball " << i;
      EXPECT_TRUE(b.Free);
    }
    EXPECT_EQ(s.SharkSpeed, replica(3) + 1);
    EXPECT_FALSE(s.GameOver);
    EXPECT_TRUE(s.Kaitoran[1][2].Text.empty());
    EXPECT_EQ(s.IdiomDone, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(s.CurrentRow, -1);
  }
  // Two hundred new games have not moved the shark: it keeps its place and direction and gets just
  // a new speed.
  EXPECT_EQ(s.SharkAngle, 123);
  EXPECT_EQ(s.SharkDirection, 1);
}

// Direction 0 adds the speed to the angle and direction 1 subtracts it. The angle wraps only past
// the ends: 358 + 2 stays 360, 359 + 2 becomes 1, and 1 - 3 becomes 358. The picture is chosen
// from the new angle and centred on the circle of radius 180, so a picture of another size moves
// the corner, not the middle.
TEST_F(PoolTest, SharkSwimsOnItsCircleWithTheSectorsPicture) {
  struct Case {
    int angle, direction, speed;
    int new_angle, picture;
  };
  const Case cases[] = {
      {0, 0, 3, 3, 0},      {22, 0, 2, 24, 1},   {358, 0, 2, 360, 0}, {359, 0, 2, 1, 0},
      {88, 0, 2, 90, 2},    {178, 0, 2, 180, 4}, {2, 1, 2, 0, 8},     {1, 1, 3, 358, 8},
      {70, 1, 1, 69, 14},   {69, 1, 1, 68, 15},  {92, 1, 2, 90, 14},  {182, 1, 2, 180, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.angle << "/" << c.direction << "/" << c.speed);
    KumoyomiShowImpl& s = impl();
    s.SharkAngle = c.angle;
    s.SharkDirection = c.direction;
    s.SharkSpeed = c.speed;
    s.SharkStep();
    EXPECT_EQ(s.SharkAngle, c.new_angle);
    const Image picture = StandInPicture("same" + std::to_string(c.picture) + ".bmp");
    EXPECT_EQ(s.SharkTexture->Width(), picture.width);
    EXPECT_EQ(s.SharkTexture->Height(), picture.height);
    EXPECT_EQ(s.SharkTexture->pixels().argb, s.SharkPictures[c.picture].argb);
    const TPoint centre = PointOnCircle(240, 240, c.new_angle, 180);
    EXPECT_EQ(s.SharkX, centre.X - picture.width / 2);
    EXPECT_EQ(s.SharkY, centre.Y - picture.height / 2);
  }
  // Quarter points, exactly: right of the pool at 90, below it at 180.
  KumoyomiShowImpl& s = impl();
  s.SharkAngle = 88, s.SharkDirection = 0, s.SharkSpeed = 2;
  s.SharkStep();
  EXPECT_EQ(std::make_pair(s.SharkX, s.SharkY), std::make_pair(420 - 20, 240 - 40));
  // Direction 0 and speed 2 still hold from above, so this step ends at 180.
  s.SharkAngle = 178;
  s.SharkStep();
  EXPECT_EQ(std::make_pair(s.SharkX, s.SharkY), std::make_pair(240 - 40, 420 - 20));
}

TEST_F(PoolTest, SharkAt0And360IsTheSame) {
  KumoyomiShowImpl& s = impl();
  s.SharkSpeed = 2;
  s.SharkDirection = 0;
  s.SharkAngle = 358;
  s.SharkStep();  // 360
  const auto at360 = std::make_tuple(s.SharkX, s.SharkY, s.SharkTexture->pixels().argb);
  // Swimming the other way first puts picture 8 in the texture, so the last step has to bring
  // picture 0 back to match.
  s.SharkDirection = 1;
  s.SharkAngle = 2;
  s.SharkStep();  // 0, swimming the other way
  EXPECT_EQ(s.SharkAngle, 0);
  EXPECT_EQ(s.SharkTexture->Width(), 80);
  s.SharkDirection = 0;
  s.SharkAngle = -2;  // the step gives 0, clockwise
  s.SharkStep();
  EXPECT_EQ(s.SharkAngle, 0);
  EXPECT_EQ(at360, std::make_tuple(s.SharkX, s.SharkY, s.SharkTexture->pixels().argb));
}

TEST_F(PoolTest, SharkTextureChangesOnlyWithTheSector) {
  KumoyomiShowImpl& s = impl();
  s.SharkAngle = 0;
  s.SharkDirection = 0;
  s.SharkSpeed = 1;
  // The first step settles texture and angle, at 1, before the version is read. The 360 steps
  // after it go once round and back to 1, entering a new sector at 24, 69, 114, 159, 204, 249, 294
  // and 339: eight changes.
  s.SharkStep();
  uint64_t version = s.SharkTexture->version();
  int changes = 0;
  for (int step = 0; step < 360; ++step) {
    s.SharkStep();
    if (s.SharkTexture->version() != version) ++changes;
    version = s.SharkTexture->version();
  }
  EXPECT_EQ(changes, 8);
}

}  // namespace
}  // namespace kumoyomi::testing
