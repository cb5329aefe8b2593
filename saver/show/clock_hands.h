#pragma once
// Where the clock's hands end on the 480 x 480 clock bitmap, from the time of day.
#include <cstdint>

#include "saver/show/show_geometry.h"

namespace kumoyomi {

struct ClockHandAngles {
  double Hour = 0, Minute = 0, Second = 0;  // degrees, 0 up, clockwise
};

struct ClockHandEnds {
  TPoint Hour, Minute, Second;
};

// hour 0..23: the hands move on with the smaller unit, the second hand jumps.
ClockHandAngles HandAngles(int hour, int minute, int second);

// End points about (240, 240) for a screen screen_height pixels high: the hour hand
// (H - 200) div 2 long, the minute and second hands (H - 100) div 2.
ClockHandEnds HandEnds(const ClockHandAngles& angles, int32_t screen_height);

}  // namespace kumoyomi
