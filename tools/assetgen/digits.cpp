/*
 * Describes digits as centre lines and measures how far a point lies from them, so a caller can
 * draw them at any thickness by comparing that distance with a half width. TextStrokes takes the
 * lines of each character from DigitStrokes and shifts them to their place, and DistToStrokes
 * searches the result. Everything is in units of the digit height, so callers scale points in and
 * distances out.
 */
#include "tools/assetgen/digits.h"

#include <cmath>
#include <limits>

#include "tools/assetgen/raster.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Arc about (cx, cy), angles in degrees with 0 to the right and 90 down.
Polyline Arc(double cx, double cy, double rx, double ry, double from, double to) {
  Polyline p;
  // One segment for about every 8 degrees, but at least eight: a full circle gets 45.
  int n = std::max(8, int(std::abs(to - from) / 8));
  for (int i = 0; i <= n; ++i) {
    double a = (from + (to - from) * i / n) * kPi / 180;
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

// Quadratic Bezier curve from a to b; the control point c, which only pulls the curve, is the
// middle argument.
Polyline Quad(Point2 a, Point2 c, Point2 b) {
  Polyline p;
  for (int i = 0; i <= 16; ++i) {
    double t = i / 16.0, u = 1 - t;
    p.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y});
  }
  return p;
}

// Points that follow each other are connected, so any gap between a and b becomes a straight
// segment.
Polyline Join(Polyline a, const Polyline& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

std::vector<Polyline> DigitStrokes(char digit) {
  switch (digit) {
    case '0':
      return {Arc(0.3, 0.5, 0.3, 0.5, 0, 360)};
    case '1':
      return {{{0.08, 0.2}, {0.36, 0.0}, {0.36, 1.0}}};
    case '2':
      return {Join(Arc(0.3, 0.29, 0.29, 0.29, 195, 380), Polyline{{0.0, 1.0}, {0.62, 1.0}})};
    case '3':
      // End angles above 360 keep the sweep running clockwise through the right side: 205 to 450
      // turns 245 degrees and ends at the bottom.
      return {Join(Arc(0.3, 0.255, 0.26, 0.255, 205, 450), Arc(0.3, 0.745, 0.3, 0.255, 270, 515))};
    case '4':
      return {{{0.46, 1.0}, {0.46, 0.0}, {0.0, 0.7}, {0.62, 0.7}}};
    case '5':
      return {Join(Polyline{{0.56, 0.0}, {0.1, 0.0}, {0.05, 0.46}},
                   Arc(0.3, 0.68, 0.31, 0.32, 220, 515))};
    case '6':
      // The tail ends at (0, 0.7), the leftmost point of the bowl, so the two strokes touch.
      return {Arc(0.3, 0.7, 0.3, 0.3, 0, 360), Quad({0.52, 0.03}, {0.02, 0.12}, {0.0, 0.7})};
    case '7':
      return {{{0.0, 0.0}, {0.6, 0.0}, {0.2, 1.0}}};
    case '8':
      return {Arc(0.3, 0.245, 0.24, 0.245, 0, 360), Arc(0.3, 0.735, 0.3, 0.265, 0, 360)};
    case '9':
      return {Arc(0.3, 0.3, 0.3, 0.3, 0, 360), Quad({0.08, 0.97}, {0.58, 0.88}, {0.6, 0.3})};
  }
  // Other characters have no strokes, yet TextStrokes still gives them a digit's width.
  return {};
}

std::vector<Polyline> TextStrokes(const std::string& text, double* width) {
  std::vector<Polyline> out;
  double x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The gap goes only between characters: in "12" the 2 starts at 0.82 and the width is 1.42.
    if (i) x += kDigitGap;
    for (Polyline p : DigitStrokes(text[i])) {
      for (Point2& q : p) q.x += x;
      out.push_back(std::move(p));
    }
    x += kDigitWidth;
  }
  if (width) *width = x;
  return out;
}

double DistToStrokes(const std::vector<Polyline>& strokes, double x, double y) {
  // With no segment to measure, the result stays at this huge value, which reads as far from any
  // stroke.
  double best = std::numeric_limits<double>::max();
  for (const Polyline& p : strokes)
    for (size_t i = 0; i + 1 < p.size(); ++i)
      best = std::min(best, DistToSegment(x, y, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y));
  return best;
}

}  // namespace assetgen
