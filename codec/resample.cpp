#include "codec/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kumoyomi {
namespace {

struct Tap {
  int index;
  float weight;
};

// For each of n_out pixels along one axis, the source pixels it takes and their weights
// (summing to 1). taps[first[i] .. first[i+1]) belong to output pixel i.
struct AxisFilter {
  std::vector<int> first;
  std::vector<Tap> taps;
};

// Catmull-Rom weights: sharp, and exact at the source pixels.
double CubicWeight(double t) {
  t = std::fabs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

AxisFilter MakeAxisFilter(int n_in, int n_out) {
  AxisFilter f;
  f.first.reserve(size_t(n_out) + 1);
  const double ratio = double(n_in) / n_out;
  for (int i = 0; i < n_out; ++i) {
    f.first.push_back(int(f.taps.size()));
    if (ratio >= 1) {
      // The output pixel covers [lo, hi) of the source: each source pixel by its overlap.
      const double lo = i * ratio, hi = (i + 1) * ratio;
      const int j_end = std::min(n_in, int(std::ceil(hi)));
      for (int j = int(std::floor(lo)); j < j_end; ++j) {
        const double w = std::min(hi, j + 1.0) - std::max(lo, double(j));
        if (w > 1e-9) f.taps.push_back({j, float(w / ratio)});
      }
    } else {
      // Pixel centres: Catmull-Rom over the four nearest source pixels, edges held (a tap
      // past an edge takes the edge pixel).
      const double c = (i + 0.5) * ratio - 0.5;
      const int base = int(std::floor(c));
      double w[4], sum = 0;
      for (int k = 0; k < 4; ++k) sum += w[k] = CubicWeight(c - double(base - 1 + k));
      for (int k = 0; k < 4; ++k)
        if (w[k] != 0) f.taps.push_back({std::clamp(base - 1 + k, 0, n_in - 1), float(w[k] / sum)});
    }
  }
  f.first.push_back(int(f.taps.size()));
  return f;
}

struct Premul {
  float b = 0, g = 0, r = 0, a = 0;
};

// Rounded to the nearest, clamped to 0..255 (inline: a call per channel would dominate).
uint8_t Channel(float v) { return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v + 0.5f); }

}  // namespace

Image Resample(Image src, int width, int height) {
  if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0 ||
      src.argb.size() != size_t(src.width) * size_t(src.height))
    return {};
  if (width == src.width && height == src.height) {
    // The picture at its own size: every weight would be 1.
    for (uint32_t& p : src.argb)
      if ((p >> 24) == 0) p = 0;
    return src;
  }
  const AxisFilter fx = MakeAxisFilter(src.width, width), fy = MakeAxisFilter(src.height, height);
  Image out(width, height);
  // One output row at a time: the source rows it takes, summed down premultiplied into one
  // row, then that row filtered across. Memory stays one source row wide.
  std::vector<Premul> row(size_t(src.width));
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), Premul{});
    for (int k = fy.first[y]; k < fy.first[y + 1]; ++k) {
      const Tap tap = fy.taps[size_t(k)];
      const uint32_t* in = &src.argb[size_t(tap.index) * size_t(src.width)];
      for (int x = 0; x < src.width; ++x) {
        const uint32_t v = in[x];
        const float a = float(v >> 24) * tap.weight, k255 = a * (1.0f / 255.0f);
        Premul& p = row[size_t(x)];
        p.b += float(v & 255) * k255;
        p.g += float((v >> 8) & 255) * k255;
        p.r += float((v >> 16) & 255) * k255;
        p.a += a;
      }
    }
    for (int x = 0; x < width; ++x) {
      Premul s;
      for (int k = fx.first[x]; k < fx.first[x + 1]; ++k) {
        const Tap tap = fx.taps[size_t(k)];
        const Premul& p = row[size_t(tap.index)];
        s.b += p.b * tap.weight;
        s.g += p.g * tap.weight;
        s.r += p.r * tap.weight;
        s.a += p.a * tap.weight;
      }
      const uint8_t a = Channel(s.a);
      if (a == 0) {
        out.at(x, y) = 0;
        continue;
      }
      const float un = 255.0f / s.a;
      out.at(x, y) = uint32_t(a) << 24 | uint32_t(Channel(s.r * un)) << 16 | uint32_t(Channel(s.g * un)) << 8 |
                     Channel(s.b * un);
    }
  }
  return out;
}

}  // namespace kumoyomi
