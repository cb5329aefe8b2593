#pragma once
// Supersampled drawing for the generated pictures: shapes are functions of a continuous
// point, sampled several times per pixel, kept as premultiplied float RGBA until the end.
#include <cstdint>
#include <functional>
#include <vector>

#include "codec/image.h"

namespace assetgen {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// What a shape says about one sample point: its straight colour and how much of it covers
// the point (0 = nothing there).
struct Sample {
  Rgb c;
  float a = 0;
};

// Premultiplied colour (0..255) and coverage (0..1).
struct Px {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Canvas {
  int w = 0, h = 0;
  std::vector<Px> px;
  Canvas() = default;
  Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height)) {}
  Px& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  const Px& at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

using Shader = std::function<Sample(double x, double y)>;

// ss x ss samples per pixel, on a regular grid; pixel (0,0) covers the square (0,0)-(1,1).
// Rows are shared among the cores; the shader must be safe to call from several threads.
Canvas Render(int w, int h, int ss, const Shader& shader);
// Fills every pixel of an opaque canvas from a shader (coverage taken as full).
Canvas RenderOpaque(int w, int h, int ss, const std::function<Rgb(double, double)>& shader);
// Porter-Duff "over", src placed with its top-left at (dx, dy), scaled by opacity.
void Over(Canvas& dst, const Canvas& src, int dx, int dy, float opacity = 1.0f);

// For pictures keyed on black: pixels covered at least `threshold` become opaque, the
// partly covered ones blended towards `edge` (the colour they usually sit on); the rest
// become exact black. No covered pixel is ever exact black.
kumoyomi::Image ToKeyed(const Canvas& c, Rgb edge, float threshold = 0.5f);
// Opaque pictures: every pixel gets its colour, never exact black.
kumoyomi::Image ToOpaque(const Canvas& c);
// The larger pictures: coverage becomes alpha (0 where nothing covers the pixel), colours
// stay unblended.
kumoyomi::Image ToStraightAlpha(const Canvas& c);
// The show's view of a keyed picture: exact black transparent, all else opaque.
Canvas FromKeyed(const kumoyomi::Image& img);

// Geometry helpers.
double DistToSegment(double px, double py, double ax, double ay, double bx, double by);
bool InPolygon(double x, double y, const double* xy, int n);  // n points, xy pairs
double SmoothStep(double e0, double e1, double x);
double Clamp01(double x);
// A fixed integer hash giving 0..1, for deterministic texture noise.
double Hash01(int x, int y, int seed);
// Smooth value noise, period-free, 0..1.
double ValueNoise(double x, double y, int seed);

}  // namespace assetgen
