/*
 * Holds a picture at device scale beside its size in layout pixels. Rectangles are converted to
 * device pixels first and clipped to the image afterwards. Each change raises the version.
 */
#include "platform/texture.h"

#include <algorithm>
#include <utility>

#include "codec/resample.h"

namespace kumoyomi {

void Texture::SetScale(double scale) {
  scale_.s = scale;
  width_ = height_ = 0;
  image_ = Image();
  ++version_;
}

void Texture::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  image_ = Image(scale_.Px(width_), scale_.Px(height_), clear_color_);
  ++version_;
}

void Texture::FillRect(int x0, int y0, int x1, int y1, uint32_t argb) {
  // A reversed rectangle, or one wholly outside, leaves the loops empty, though the version still
  // rises.
  x0 = std::max(scale_.Px(x0), 0);
  y0 = std::max(scale_.Px(y0), 0);
  x1 = std::min(scale_.Px(x1), image_.width);
  y1 = std::min(scale_.Px(y1), image_.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) image_.at(x, y) = argb;
  ++version_;
}

void Texture::ColorKey(int x0, int y0, int x1, int y1, uint32_t key_rgb) {
  x0 = std::max(scale_.Px(x0), 0);
  y0 = std::max(scale_.Px(y0), 0);
  x1 = std::min(scale_.Px(x1), image_.width);
  y1 = std::min(scale_.Px(y1), image_.height);
  // The key's top byte is dropped because only RGB is compared: 0xFFFF00FF and 0x00FF00FF are the
  // same key.
  key_rgb &= 0x00FFFFFFu;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t rgb = image_.at(x, y) & 0x00FFFFFFu;
      image_.at(x, y) = rgb == key_rgb ? rgb : (rgb | 0xFF000000u);
    }
  ++version_;
}

void Texture::LoadImage(const Image& image) {
  if (scale_.Unit()) {
    // The logical size stays that of the given picture; only the pixel count follows the scale.
    LoadPixels(image, image.width, image.height);
  } else {
    LoadPixels(Resample(image, scale_.Px(image.width), scale_.Px(image.height)), image.width, image.height);
  }
}

// The temporary copy is an rvalue, so this picks the moving overload and does not call itself.
void Texture::LoadPixels(const Image& pixels, int width, int height) { LoadPixels(Image(pixels), width, height); }

void Texture::LoadPixels(Image&& pixels, int width, int height) {
  image_ = std::move(pixels);
  width_ = width;
  height_ = height;
  ++version_;
}

}  // namespace kumoyomi
