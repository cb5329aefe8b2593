/*
 * Changes the CPU-side pixels and raises version_ after each operation, even when clipping left
 * nothing to change, so that an upload keyed on the version follows every edit.
 */
#include "platform/texture.h"

#include <algorithm>

namespace kumoyomi {

void Texture::SetSize(int width, int height) {
  // A negative size becomes 0, giving an empty picture.
  image_ = Image(std::max(width, 0), std::max(height, 0), clear_color_);
  ++version_;
}

void Texture::FillRect(int x0, int y0, int x1, int y1, uint32_t argb) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image_.width);
  y1 = std::min(y1, image_.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) image_.at(x, y) = argb;
  ++version_;
}

void Texture::ColorKey(int x0, int y0, int x1, int y1, uint32_t key_rgb) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image_.width);
  y1 = std::min(y1, image_.height);
  key_rgb &= 0x00FFFFFFu;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t rgb = image_.at(x, y) & 0x00FFFFFFu;
      // Old alpha is ignored and replaced: with key FF00FF, 80FF00FF becomes 00FF00FF and 80123456
      // becomes FF123456.
      image_.at(x, y) = rgb == key_rgb ? rgb : (rgb | 0xFF000000u);
    }
  ++version_;
}

void Texture::LoadImage(const Image& image) {
  image_ = image;
  ++version_;
}

}  // namespace kumoyomi
