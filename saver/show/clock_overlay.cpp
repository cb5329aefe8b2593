// The analogue clock over the pool: a dial of pictures drawn every frame, and hands drawn
// with pens on a bitmap that becomes a texture only when they have moved.
#include <cstdio>

#include "saver/show/clock_hands.h"
#include "saver/show/show_impl.h"

namespace kumoyomi {

void KumoyomiShowImpl::DrawHand(int width, uint32_t rgb, TPoint end) {
  ClockBitmap->DrawLine(width, rgb, 240, 240, end.X, end.Y);
}

void KumoyomiShowImpl::UpdateClockHands() {
  const Host::TimeOfDay now = host.LocalTimeOfDay();
  // The hands start stale, so the show's first frame draws them whatever LastMinute holds.
  const bool redraw = (!SecondHandVisible && now.Minute != LastMinute) || SecondHandVisible || ClockHandsStale;
  LastMinute = static_cast<uint16_t>(now.Minute);
  if (!redraw) return;
  ClockHandsStale = false;

  const ClockHandEnds ends = HandEnds(HandAngles(now.Hour, now.Minute, now.Second), ScreenHeight);
  HourHandEnd = ends.Hour;
  MinuteHandEnd = ends.Minute;
  if (SecondHandVisible) SecondHandEnd = ends.Second;
  PaintClockHands();

  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.Hour, now.Minute, now.Second);
  Trace("hands", time);
}

void KumoyomiShowImpl::PaintClockHands() {
  ClockBitmap->FillSolid(kClockPaper);
  DrawHand(8, kClockBlack, HourHandEnd);
  DrawHand(6, kClockBlack, MinuteHandEnd);
  if (SecondHandVisible) DrawHand(4, kClockYellow, SecondHandEnd);

  ClockTexture->set_clear_color(0x00FFFFFF);
  graphics.LoadTextureFromBitmap(*ClockTexture, *ClockBitmap);
  ClockTexture->ColorKey(0, 0, ClockTexture->Width(), ClockTexture->Height(), kClockPaper);
}

void KumoyomiShowImpl::DrawClockFace() {
  const int32_t mark_radius = (ScreenHeight - 20) / 2;
  const int32_t numeral_radius = (ScreenHeight - 100) / 2;
  const int32_t w1 = Point1Texture->Width(), h1 = Point1Texture->Height();
  for (int i = 0; i < 60; ++i) {
    const TPoint c = PointOnCircle(240, 240, 6.0 * i, mark_radius);
    if (i % 5 != 0) {
      DrawSprite(*Point2Texture, c.X - Point2Texture->Width() / 2, c.Y - Point2Texture->Height() / 2, kOpaqueWhite);
    } else {
      // The hour places: the big mark at half its size, centred.
      graphics.QueueSprite(*Point1Texture, c.X - w1 / 4, c.Y - h1 / 4, w1 / 2, h1 / 2, kOpaqueWhite);
    }
  }
  for (int j = 0; j < 12; ++j) {
    const TPoint c = PointOnCircle(240, 240, 30.0 * j, numeral_radius);
    const Texture& number = *NumberTextures[j];
    DrawSprite(number, c.X - number.Width() / 2, c.Y - number.Height() / 2, kOpaqueWhite);
  }
  DrawSprite(*ClockTexture, 0, 0, kOpaqueWhite);
  DrawSprite(*Point1Texture, 240 - w1 / 2, 240 - h1 / 2, kOpaqueWhite);
}

}  // namespace kumoyomi
