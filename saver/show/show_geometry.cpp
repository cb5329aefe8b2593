#include "saver/show/show_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kumoyomi {

int32_t RoundHalfEven(double v) {
  // The default rounding mode (to nearest) rounds halves to even.
  return static_cast<int32_t>(std::nearbyint(v));
}

bool RectsOverlap(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
         std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

TPoint PointOnCircle(int32_t cx, int32_t cy, double angle_deg, double radius) {
  const double a = angle_deg * std::numbers::pi / 180.0;
  return {cx + RoundHalfEven(std::sin(a) * radius), cy - RoundHalfEven(std::cos(a) * radius)};
}

int SharkPictureIndex(int32_t angle, int32_t direction) {
  // Sectors 0..7 start at 339 (as -21), 24, 69, ...; 339..360 wraps round to sector 0.
  const int sector = ((angle + 21) / 45) % 8;
  if (direction == 0) return sector;
  return sector == 0 ? 8 : 16 - sector;
}

}  // namespace kumoyomi
