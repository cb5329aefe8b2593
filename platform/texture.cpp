#include "platform/texture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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
    LoadPixels(image, image.width, image.height);
  } else {
    LoadPixels(ScalePicture(image, scale_.Px(image.width), scale_.Px(image.height)), image.width, image.height);
  }
}

void Texture::LoadPixels(const Image& pixels, int width, int height) { LoadPixels(Image(pixels), width, height); }

void Texture::LoadPixels(Image&& pixels, int width, int height) {
  image_ = std::move(pixels);
  width_ = width;
  height_ = height;
  ++version_;
}

namespace {

// Catmull-Rom weights: sharp, and exact at the source pixels.
double CubicWeight(double t) {
  t = std::fabs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

struct Taps {
  int at[4] = {};     // source indices, clamped to the picture
  float w[4] = {};
};

// For each output pixel of one axis, the four source pixels about its centre and their weights.
std::vector<Taps> TapsFor(int from, int to) {
  std::vector<Taps> taps(size_t(std::max(to, 0)));
  const double step = double(from) / double(to);
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * step - 0.5;
    const int base = int(std::floor(centre));
    Taps& t = taps[size_t(i)];
    double w[4], sum = 0;
    for (int k = 0; k < 4; ++k) sum += w[k] = CubicWeight(centre - double(base - 1 + k));
    for (int k = 0; k < 4; ++k) {
      t.at[k] = std::clamp(base - 1 + k, 0, from - 1);
      t.w[k] = float(w[k] / sum);
    }
  }
  return taps;
}

}  // namespace

Image ScalePicture(const Image& picture, int width, int height) {
  if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return Image(std::max(width, 0), std::max(height, 0));
  if (width == picture.width && height == picture.height) return picture;
  // Premultiplied channels (a, r, g, b) of the source, then one pass per axis.
  const int sw = picture.width, sh = picture.height;
  std::vector<float> pre(size_t(sw) * size_t(sh) * 4);
  for (size_t i = 0; i < picture.argb.size(); ++i) {
    const uint32_t p = picture.argb[i];
    const float a = float(p >> 24) / 255.0f;
    pre[4 * i] = a;
    pre[4 * i + 1] = float((p >> 16) & 0xFF) * a;
    pre[4 * i + 2] = float((p >> 8) & 0xFF) * a;
    pre[4 * i + 3] = float(p & 0xFF) * a;
  }
  const std::vector<Taps> across = TapsFor(sw, width), down = TapsFor(sh, height);
  std::vector<float> rows(size_t(width) * size_t(sh) * 4);
  for (int y = 0; y < sh; ++y) {
    const float* line = &pre[size_t(y) * size_t(sw) * 4];
    float* out = &rows[size_t(y) * size_t(width) * 4];
    for (int x = 0; x < width; ++x, out += 4) {
      const Taps& t = across[size_t(x)];
      for (int k = 0; k < 4; ++k) {
        const float* in = line + size_t(t.at[k]) * 4;
        for (int c = 0; c < 4; ++c) out[c] += t.w[k] * in[c];
      }
    }
  }
  auto byte = [](float v) { return uint32_t(v + 0.5f); };  // v in 0..255
  Image result(width, height);
  for (int y = 0; y < height; ++y) {
    const Taps& t = down[size_t(y)];
    const float* in[4];
    for (int k = 0; k < 4; ++k) in[k] = &rows[size_t(t.at[k]) * size_t(width) * 4];
    for (int x = 0; x < width; ++x) {
      float v[4] = {};
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) v[c] += t.w[k] * in[k][size_t(x) * 4 + size_t(c)];
      const float a = std::clamp(v[0], 0.0f, 1.0f);
      uint32_t p = 0;
      if (a > 0) {
        const float inv = 1.0f / a;
        p = byte(a * 255.0f) << 24 | byte(std::clamp(v[1] * inv, 0.0f, 255.0f)) << 16 |
            byte(std::clamp(v[2] * inv, 0.0f, 255.0f)) << 8 | byte(std::clamp(v[3] * inv, 0.0f, 255.0f));
      }
      result.at(x, y) = p;
    }
  }
  return result;
}

}  // namespace kumoyomi
