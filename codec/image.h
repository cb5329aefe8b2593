#pragma once
// A CPU-side picture: 32-bit ARGB pixels (0xAARRGGBB), rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kumoyomi {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // width * height

  Image() = default;
  Image(int w, int h, uint32_t fill = 0) : width(w), height(h), argb(size_t(w) * size_t(h), fill) {}
  uint32_t& at(int x, int y) { return argb[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t at(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

}  // namespace kumoyomi
