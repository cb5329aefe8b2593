/*
 * Turns shader functions into pixel images in two stages. Render averages the shader's samples
 * into a Canvas of premultiplied floats, which Over can stack, and the To... functions then round
 * it to 8-bit pixels. Premultiplied colour lets samples and layers simply add up; Straight divides
 * the coverage out again where a plain colour is needed. The geometry and noise functions keep no
 * state, so shaders on several threads can call them.
 */
#include "tools/assetgen/raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace assetgen {

Canvas Render(int w, int h, int ss, const Shader& shader) {
  Canvas out(w, h);
  const double step = 1.0 / ss;
  const float n = float(ss * ss);
  // Each row number is handed out once, so no two threads write the same pixel and the canvas
  // needs no lock.
  std::atomic<int> next_row{0};
  auto work = [&] {
    for (int y; (y = next_row++) < h;) {
      for (int x = 0; x < w; ++x) {
        Px acc;
        for (int j = 0; j < ss; ++j) {
          for (int i = 0; i < ss; ++i) {
            // Samples sit at the centres of their subcells: with ss = 2, at 0.25 and 0.75 of the
            // pixel.
            Sample s = shader(x + (i + 0.5) * step, y + (j + 0.5) * step);
            float a = std::clamp(s.a, 0.0f, 1.0f);
            acc.r += s.c.r * a;
            acc.g += s.c.g * a;
            acc.b += s.c.b * a;
            acc.a += a;
          }
        }
        out.at(x, y) = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
      }
    }
  };
  // Small pictures are not worth a thread.
  const int workers = w * h * ss * ss < 1 << 16 ? 1 : int(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (int t = 1; t < workers; ++t) threads.emplace_back(work);
  // The calling thread draws too, so one worker starts no thread. The joins must precede the
  // return, as work refers to locals.
  work();
  for (std::thread& t : threads) t.join();
  return out;
}

Canvas RenderOpaque(int w, int h, int ss, const std::function<Rgb(double, double)>& shader) {
  return Render(w, h, ss, [&](double x, double y) { return Sample{shader(x, y), 1.0f}; });
}

void Over(Canvas& dst, const Canvas& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.h; ++y) {
    int ty = y + dy;
    if (ty < 0 || ty >= dst.h) continue;
    for (int x = 0; x < src.w; ++x) {
      int tx = x + dx;
      if (tx < 0 || tx >= dst.w) continue;
      const Px& s = src.at(x, y);
      Px& d = dst.at(tx, ty);
      // Source colours already contain s.a, so they are scaled by opacity alone. Coverage 0.5 at
      // opacity 0.5 keeps 0.75 of dst.
      float k = 1.0f - s.a * opacity;
      d.r = s.r * opacity + d.r * k;
      d.g = s.g * opacity + d.g * k;
      d.b = s.b * opacity + d.b * k;
      d.a = s.a * opacity + d.a * k;
    }
  }
}

namespace {

uint32_t Pack(Rgb c) {
  auto q = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 255.0f))); };
  uint32_t r = q(c.r), g = q(c.g), b = q(c.b);
  // Tested after rounding, so a channel of 0.4 counts as black too.
  if (r == 0 && g == 0 && b == 0) b = 1;  // exact black would be see-through
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

Rgb Straight(const Px& p) {
  if (p.a <= 0) return {};
  return {p.r / p.a, p.g / p.a, p.b / p.a};
}

}  // namespace

kumoyomi::Image ToKeyed(const Canvas& c, Rgb edge, float threshold) {
  kumoyomi::Image img(c.w, c.h, 0);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const Px& p = c.at(x, y);
      // The second test matters for a threshold of 0, where uncovered pixels would otherwise be
      // painted in the edge colour.
      if (p.a < threshold || p.a <= 0) continue;
      Rgb col = Straight(p);
      // At coverage 0.75, a channel of 200 over an edge of 100 becomes 175.
      if (p.a < 0.999f) col = Mix(edge, col, p.a);
      img.at(x, y) = Pack(col);
    }
  }
  return img;
}

kumoyomi::Image ToOpaque(const Canvas& c) {
  kumoyomi::Image img(c.w, c.h, 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const Px& p = c.at(x, y);
      // Coverage is not divided out, so the canvas must be fully covered; partial coverage comes
      // out darker.
      img.at(x, y) = Pack({p.r, p.g, p.b});
    }
  return img;
}

kumoyomi::Image ToStraightAlpha(const Canvas& c) {
  kumoyomi::Image img(c.w, c.h, 0);
  auto q = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 255.0f))); };
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const Px& p = c.at(x, y);
      const uint32_t a = q(p.a * 255);
      if (a == 0) continue;
      Rgb col = Straight(p);
      img.at(x, y) = a << 24 | q(col.r) << 16 | q(col.g) << 8 | q(col.b);
    }
  return img;
}

Canvas FromKeyed(const kumoyomi::Image& img) {
  Canvas c(img.width, img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint32_t v = img.at(x, y) & 0xFFFFFFu;
      if (v == 0) continue;
      c.at(x, y) = {float((v >> 16) & 255), float((v >> 8) & 255), float(v & 255), 1.0f};
    }
  return c;
}

double DistToSegment(double px, double py, double ax, double ay, double bx, double by) {
  double vx = bx - ax, vy = by - ay;
  double wx = px - ax, wy = py - ay;
  double len2 = vx * vx + vy * vy;
  // Clamping t measures beyond the ends to the end point: (13,4) from (0,0)-(10,0) gives 5. A
  // segment of zero length counts as a point.
  double t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0) : 0.0;
  double dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

bool InPolygon(double x, double y, const double* xy, int n) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // Counts crossings to the right of the point. The uneven comparison counts a shared vertex
    // once and skips level edges, which would divide by zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

double SmoothStep(double e0, double e1, double x) {
  // e0 may exceed e1 for a falling ramp, but they must differ.
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

double Clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

double Hash01(int x, int y, int seed) {
  // Unsigned arithmetic wraps, so negative coordinates are fine.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double ValueNoise(double x, double y, int seed) {
  // floor, not a plain cast, keeps cells even below zero: -0.3 lies in cell -1 at fraction 0.7.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  double fx = x - xi, fy = y - yi;
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double a = Hash01(xi, yi, seed), b = Hash01(xi + 1, yi, seed);
  double c = Hash01(xi, yi + 1, seed), d = Hash01(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

}  // namespace assetgen
