#pragma once
// A texture of the show: a CPU-side picture with a logical size, a clear colour and the
// u/v extents of the power-of-two surface the device allocates for it. Portable code edits
// the pixels; the graphics layer uploads them only when version() has changed.
#include <cstdint>

#include "codec/image.h"

namespace kumoyomi {

class Texture {
 public:
  explicit Texture(int id) : id_(id) {}
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int id() const { return id_; }
  int Width() const { return image_.width; }
  int Height() const { return image_.height; }
  // The device surface: the smallest power of two that holds the logical size (at least 1).
  int SurfaceWidth() const { return SurfaceSize(image_.width); }
  int SurfaceHeight() const { return SurfaceSize(image_.height); }
  float UExtent() const { return float(Width()) / float(SurfaceWidth()); }
  float VExtent() const { return float(Height()) / float(SurfaceHeight()); }

  uint32_t clear_color() const { return clear_color_; }
  void set_clear_color(uint32_t argb) { clear_color_ = argb; }

  // Every pixel gets the clear colour.
  void SetSize(int width, int height);
  // Rectangle from (x0, y0) up to but excluding (x1, y1), clipped to the texture.
  void FillRect(int x0, int y0, int x1, int y1, uint32_t argb);
  // Pixels whose colour (RGB) equals key become fully transparent, all others fully opaque.
  void ColorKey(int x0, int y0, int x1, int y1, uint32_t key_rgb);
  // Sizes the texture to the picture and copies it.
  void LoadImage(const Image& image);

  const Image& pixels() const { return image_; }
  // For writers that draw into the pixels directly (text); bumps the version.
  Image& EditPixels() { ++version_; return image_; }
  uint64_t version() const { return version_; }

  static int SurfaceSize(int logical) {
    int s = 1;
    while (s < logical) s <<= 1;
    return s;
  }

 private:
  int id_;
  Image image_;
  uint32_t clear_color_ = 0;
  uint64_t version_ = 0;
};

}  // namespace kumoyomi
