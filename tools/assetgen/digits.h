#pragma once
// A small rounded stroke font for the clock numerals: each digit is a few polylines in a
// box 0.6 wide and 1 high (y down), drawn with round ends at any stroke width.
#include <string>
#include <vector>

namespace assetgen {

struct Point2 {
  double x, y;
};
using Polyline = std::vector<Point2>;

inline constexpr double kDigitWidth = 0.6;
inline constexpr double kDigitGap = 0.22;

std::vector<Polyline> DigitStrokes(char digit);
// Strokes of a whole text, laid out from x = 0 with kDigitGap between digits.
std::vector<Polyline> TextStrokes(const std::string& text, double* width);
// Distance from (x, y) to the nearest stroke centre line.
double DistToStrokes(const std::vector<Polyline>& strokes, double x, double y);

}  // namespace assetgen
