#pragma once
// Small geometry of the show: rounding, rectangles, points on circles, the shark's pictures.
#include <cstdint>

namespace kumoyomi {

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom excluded
};

struct TPoint {
  int32_t X = 0, Y = 0;
};

// Nearest integer, halves to even.
int32_t RoundHalfEven(double v);

// True when the two rectangles share a pixel (the IntersectRect rule: empty rectangles
// never overlap, edges that only touch do not count).
bool RectsOverlap(const TRect& a, const TRect& b);

// The point at angle_deg (0 up, clockwise) and radius about (cx, cy).
TPoint PointOnCircle(int32_t cx, int32_t cy, double angle_deg, double radius);

// The shark picture number (0..15, "same<n>.bmp") for an angle of 0..360 and a direction
// (0 clockwise, 1 anticlockwise): one picture per 45-degree sector centred on a multiple
// of 45 degrees.
int SharkPictureIndex(int32_t angle, int32_t direction);

}  // namespace kumoyomi
