#include "tools/assetgen/icon.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures.h"
#include "tools/assetgen/raster.h"

namespace assetgen {
namespace {

constexpr int kIconSS = 8;  // small sizes need the finer sampling

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// The pool seen from above: water inside a stone rim, filling the square.
Sample PoolSample(double s, double x, double y) {
  const double c = s / 2, r = std::hypot(x - c, y - c) / (s / 2);
  if (r > 0.98) return {};
  if (r > 0.86) return {Mix(Rgb{214, 206, 190}, Rgb{168, 160, 146}, float((r - 0.86) / 0.12)), 1};
  return {Mix(Rgb{62, 166, 208}, Rgb{30, 118, 172}, float(SmoothStep(0.0, 0.86, r))), 1};
}

}  // namespace

kumoyomi::Image MakeIcon(int size) {
  const double s = size;
  Canvas icon = Render(size, size, kIconSS, [s](double x, double y) { return PoolSample(s, x, y); });
  // The shark heads up and to the right, after the yellow ball it is about to catch.
  Over(icon, Render(size, size, kIconSS, [s](double x, double y) {
         return SharkSample(45, 0.42 * s, 0.58 * s, 0.66 * s / 76, x, y);
       }), 0, 0);
  Over(icon, Render(size, size, kIconSS, [s](double x, double y) {
         return BallSample(0, 0.71 * s, 0.29 * s, 0.16 * s, x, y);
       }), 0, 0);
  kumoyomi::Image out(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Px& p = icon.at(x, y);
      const float a = std::clamp(p.a, 0.0f, 1.0f);
      auto straight = [a](float v) { return uint32_t(std::clamp(a > 0 ? v / a : 0.0f, 0.0f, 255.0f) + 0.5f); };
      out.at(x, y) = uint32_t(a * 255 + 0.5f) << 24 | straight(p.r) << 16 | straight(p.g) << 8 | straight(p.b);
    }
  return out;
}

std::vector<uint8_t> EncodeIconFile() {
  constexpr size_t kCount = std::size(kIconSizes);
  std::vector<std::vector<uint8_t>> images;
  for (int size : kIconSizes) {
    const kumoyomi::Image img = MakeIcon(size);
    std::vector<uint8_t> b;
    // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
    Put32(b, 40);
    Put32(b, uint32_t(size));
    Put32(b, uint32_t(size * 2));
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    const size_t mask_stride = ((size_t(size) + 31) / 32) * 4;
    Put32(b, uint32_t(size_t(size) * size * 4 + mask_stride * size));
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    for (int y = size - 1; y >= 0; --y)  // bottom-up BGRA
      for (int x = 0; x < size; ++x) Put32(b, img.at(x, y));
    for (int y = size - 1; y >= 0; --y) {  // 1 where fully see-through
      std::vector<uint8_t> row(mask_stride, 0);
      for (int x = 0; x < size; ++x)
        if ((img.at(x, y) >> 24) == 0) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
      b.insert(b.end(), row.begin(), row.end());
    }
    images.push_back(std::move(b));
  }
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, uint16_t(kCount));
  uint32_t offset = uint32_t(6 + 16 * kCount);
  for (size_t i = 0; i < kCount; ++i) {
    const int size = kIconSizes[i];
    out.push_back(uint8_t(size >= 256 ? 0 : size));  // 0 stands for 256
    out.push_back(uint8_t(size >= 256 ? 0 : size));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, uint32_t(images[i].size()));
    Put32(out, offset);
    offset += uint32_t(images[i].size());
  }
  for (const auto& img : images) out.insert(out.end(), img.begin(), img.end());
  return out;
}

}  // namespace assetgen
