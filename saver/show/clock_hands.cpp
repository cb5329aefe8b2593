/*
 * Turns a time of day into hand angles, then into end points about the fixed centre (240, 240).
 */
#include "saver/show/clock_hands.h"

namespace kumoyomi {

ClockHandAngles HandAngles(int hour, int minute, int second) {
  if (hour > 12) hour -= 12;
  ClockHandAngles a;
  a.Second = second * 6;
  a.Minute = minute * 6 + second * 0.1;
  // 15:30 gives 3 * 30 + 30 * 0.5 = 105 degrees; the seconds do not move this hand.
  a.Hour = hour * 30 + minute * 0.5;
  return a;
}

ClockHandEnds HandEnds(const ClockHandAngles& angles, int32_t screen_height) {
  const int32_t hour_radius = (screen_height - 200) / 2;
  const int32_t long_radius = (screen_height - 100) / 2;
  return {PointOnCircle(240, 240, angles.Hour, hour_radius), PointOnCircle(240, 240, angles.Minute, long_radius),
          PointOnCircle(240, 240, angles.Second, long_radius)};
}

}  // namespace kumoyomi
