// The game the show plays by itself: twelve balls in a round pool and a shark that catches
// the ball with the next character needed.
#include <algorithm>

#include "base/text.h"
#include "saver/show/show_impl.h"

namespace kumoyomi {
namespace {

// One step of push towards the pool centre on one axis.
int32_t TowardsCentre(int32_t v, int32_t push) {
  // The callers pass a ball's left or top edge, so it is that edge, not the ball's middle, that is
  // compared with the centre.
  if (v < kPoolCentre) return v + push;
  if (v > kPoolCentre) return v - push;
  return v;
}

TRect BallRect(const TBall& b) { return {b.X, b.Y, b.X + kBallSize, b.Y + kBallSize}; }

}  // namespace

void KumoyomiShowImpl::SharkStep() {
  if (SharkDirection == 0) {
    SharkAngle += SharkSpeed;
    // One turn is taken off rather than resetting to 0, which keeps the step even: 359 plus 3
    // becomes 2. Both 0 and 360 can occur.
    if (SharkAngle > 360) SharkAngle -= 360;
  } else {
    SharkAngle -= SharkSpeed;
    if (SharkAngle < 0) SharkAngle += 360;
  }
  const int picture = SharkPictureIndex(SharkAngle, SharkDirection);
  // The texture is loaded again only when the picture changes, not every frame.
  if (picture != SharkPictureShown) {
    SharkTexture->LoadPixels(SharkPictures[picture], SharkPictureSizes[picture].X, SharkPictureSizes[picture].Y);
    SharkPictureShown = picture;
  }
  const int32_t radius = (ScreenHeight - 120) / 2;
  const TPoint centre = PointOnCircle(kPoolCentre, kPoolCentre, SharkAngle, radius);
  // Worked out after the load, since the pictures may differ in size. MoveFreeBall reads this
  // position for its bite test.
  SharkX = centre.X - SharkTexture->Width() / 2;
  SharkY = centre.Y - SharkTexture->Height() / 2;
  DrawSprite(*SharkTexture, SharkX, SharkY, kOpaqueWhite);
}

void KumoyomiShowImpl::MoveBalls() {
  for (int i = 0; i < 12; ++i) {
    // A caught ball in flight has a VX other than 0; a landed one has 0 and stays in its slot.
    if (Balls[i].Free)
      MoveFreeBall(i);
    else if (Balls[i].VX != 0)
      MoveFlyingBall(i);
  }
}

void KumoyomiShowImpl::MoveFreeBall(int i) {
  TBall& b = Balls[i];
  b.X += b.VX;
  b.Y += b.VY;

  for (int j = 0; j < 12; ++j) {
    if (j == i || !Balls[j].Free) continue;
    const TBall& o = Balls[j];
    if (!RectsOverlap(BallRect(b), BallRect(o))) continue;
    // Only ball i is moved, to a fixed distance from the other on both axes; equal coordinates
    // push it left or up. The remaining balls are then tested against its new place.
    b.X = b.X > o.X ? o.X + kPushApart : o.X - kPushApart;
    b.Y = b.Y > o.Y ? o.Y + kPushApart : o.Y - kPushApart;
    BounceBall(i);
    BounceBall(j);
  }

  const int32_t dx = b.X + kBallSize / 2 - kPoolCentre, dy = b.Y + kBallSize / 2 - kPoolCentre;
  // Squared distances are compared, which needs no square root.
  if (dx * dx + dy * dy >= kRimRadius * kRimRadius) {
    b.X = TowardsCentre(b.X, kRimPush);
    b.Y = TowardsCentre(b.Y, kRimPush);
    BounceBall(i);
  }

  const TRect shark = {SharkX + kSharkInset, SharkY + kSharkInset,
                       SharkX + SharkTexture->Width() - kSharkInset, SharkY + SharkTexture->Height() - kSharkInset};
  if (RectsOverlap(shark, BallRect(b))) {
    b.X = TowardsCentre(b.X, kBitePush);
    b.Y = TowardsCentre(b.Y, kBitePush);
    BounceBall(i);
    // One catch at a time, and none in the first kNoCatchMs. This follows the bounce because a
    // catch sets the flight speed, which a later bounce would overwrite.
    if (!BallFlying && host.NowMs() >= StartTime + kNoCatchMs) TestCatch(i);
  }
}

void KumoyomiShowImpl::TestCatch(int i) {
  const std::u16string& ch = Draw->BallChars[i];
  if (CurrentRow == -1) {
    for (int r = 0; r < 3; ++r) {
      // With no row begun, a ball must carry the first character of an unfinished row; if several
      // rows fit, the topmost is taken and stays current until it is full.
      if (Kaitoran[r][0].Text.empty() && ch == Draw->GameIdioms[r].substr(0, 1)) {
        CurrentRow = r;
        CatchBall(i, r, 0);
        return;
      }
    }
    return;
  }
  const int r = CurrentRow;
  for (int c = 1; c < 4; ++c) {
    // Empty with its left neighbour filled means the next slot: with 0 and 1 filled, only 2
    // passes.
    if (Kaitoran[r][c].Text.empty() && !Kaitoran[r][c - 1].Text.empty() && ch == Draw->GameIdioms[r].substr(c, 1)) {
      CatchBall(i, r, c);
      return;
    }
  }
}

void KumoyomiShowImpl::CatchBall(int i, int r, int c) {
  TBall& b = Balls[i];
  const TKaitoran& slot = Kaitoran[r][c];
  sound.Play(kHit);
  ExplosionX = b.X;
  ExplosionY = b.Y;
  ExplosionVisible = true;
  // Integer division drops the fraction, so a gap smaller than kFlightDivisor gives 0; for X that
  // is dealt with below.
  b.VX = (slot.X - b.X) / kFlightDivisor;
  b.VY = (slot.Y - b.Y) / kFlightDivisor;
  b.Free = false;
  // The target and BallFlying are set before the possible LandBall below, which reads the one and
  // clears the other.
  TargetRow = r;
  TargetCol = c;
  BallFlying = true;
  Trace("catch", "ball=" + std::to_string(i) + " char=" + Utf16ToUtf8(Draw->BallChars[i]) +
                     " row=" + std::to_string(r) + " col=" + std::to_string(c));
  // A ball caught close to its slot would get no speed and never land, and nothing more
  // could be caught in the game: it flies at least one pixel a frame, or lands at once
  // when it is already level with or past its slot.
  if (b.VX == 0) {
    if (slot.X > b.X)
      b.VX = 1;
    else
      LandBall(i);
  }
}

void KumoyomiShowImpl::BounceBall(int i) {
  TBall& b = Balls[i];
  // Reversed, then shifted by -2 to 2: a VX of 3 becomes -5 to -1, and the clamp makes that -3 to
  // -1.
  b.VX = -b.VX + (2 - random(5));
  b.VY = -b.VY + (2 - random(5));
  b.VX = std::clamp(b.VX, -3, 3);
  b.VY = std::clamp(b.VY, -3, 3);
  // A ball with no speed on either axis would stand still, so it gets 1 to 3 on both.
  if (b.VX == 0 && b.VY == 0) {
    b.VX = random(3) + 1;
    b.VY = random(3) + 1;
  }
}

void KumoyomiShowImpl::MoveFlyingBall(int i) {
  TBall& b = Balls[i];
  b.X += b.VX;
  b.Y += b.VY;
  // A ball right of its slot therefore lands on its first step; LandBall then sets both
  // coordinates exactly.
  if (Kaitoran[TargetRow][TargetCol].X > b.X) return;  // arrival is decided on X alone
  LandBall(i);
}

void KumoyomiShowImpl::LandBall(int i) {
  TBall& b = Balls[i];
  TKaitoran& slot = Kaitoran[TargetRow][TargetCol];
  b.X = slot.X;
  b.Y = slot.Y;
  b.VX = 0;
  b.VY = 0;
  // This text is what TestCatch looks at to find the next slot.
  slot.Text = Draw->BallChars[i];
  ExplosionVisible = false;
  // Slots fill from left to right, so the last one completes the row. CurrentRow is still needed
  // here and is reset only at the end.
  if (TargetCol == 3) {
    sound.Play(kSeikai);
    IdiomDone[CurrentRow] = 1;
    TextToTexture(*ReadingTextures[CurrentRow], Catalogue.Reading(Draw->GameNumbers[CurrentRow]), *SmallTextWriter);
    Trace("complete", "row=" + std::to_string(CurrentRow));
    if (!Kaitoran[0][3].Text.empty() && !Kaitoran[1][3].Text.empty() && !Kaitoran[2][3].Text.empty()) {
      GameOver = true;
      GameOverTime = host.NowMs();
      Trace("gameover");
    }
    CurrentRow = -1;
  }
  BallFlying = false;
}

void KumoyomiShowImpl::DrawBalls() {
  // Two passes put the characters over all the balls, even overlapping ones. Ball 5 uses texture 1
  // and gets a black character, ball 6 uses texture 2 and gets a white one.
  for (int i = 0; i < 12; ++i)
    graphics.QueueSprite(*BallTextures[i % 4], Balls[i].X, Balls[i].Y, kBallSize, kBallSize, kOpaqueWhite);
  for (int i = 0; i < 12; ++i)
    DrawSprite(*CharTextures[i], Balls[i].X + 3, Balls[i].Y + 3, i % 4 < 2 ? kBlack : kOpaqueWhite);
  if (ExplosionVisible) DrawSprite(*ExplosionTexture, ExplosionX, ExplosionY, kExplosionTint);
}

}  // namespace kumoyomi
