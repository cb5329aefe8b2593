#pragma once
// A texture of the show: a CPU-side picture with a logical size in layout pixels (640x480
// units), drawn at a scale: its pixels hold the picture at that many device pixels per layout
// pixel. It also keeps a clear colour and the u/v extents of the power-of-two surface the
// device allocates for it. Portable code edits the pixels; the graphics layer uploads them
// only when version() has changed.
#include <cstdint>

#include "codec/image.h"
#include "platform/layout_scale.h"

namespace kumoyomi {

class Texture {
 public:
  explicit Texture(int id, double scale = 1.0) : id_(id), scale_{scale} {}
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int id() const { return id_; }
  // The logical size, in layout pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Device pixels per layout pixel, and the size of the pixels at that scale.
  const LayoutScale& Scale() const { return scale_; }
  int PixelWidth() const { return image_.width; }
  int PixelHeight() const { return image_.height; }
  // The device surface: the smallest power of two that holds the pixels (at least 1).
  int SurfaceWidth() const { return SurfaceSize(image_.width); }
  int SurfaceHeight() const { return SurfaceSize(image_.height); }
  float UExtent() const { return float(PixelWidth()) / float(SurfaceWidth()); }
  float VExtent() const { return float(PixelHeight()) / float(SurfaceHeight()); }

  uint32_t clear_color() const { return clear_color_; }
  void set_clear_color(uint32_t argb) { clear_color_ = argb; }

  // A new scale empties the texture: its content is made again at the new scale.
  void SetScale(double scale);
  // Every pixel gets the clear colour. Sizes and rectangles are in layout pixels.
  void SetSize(int width, int height);
  // Rectangle from (x0, y0) up to but excluding (x1, y1), clipped to the texture.
  void FillRect(int x0, int y0, int x1, int y1, uint32_t argb);
  // Pixels whose colour (RGB) equals key become fully transparent, all others fully opaque.
  void ColorKey(int x0, int y0, int x1, int y1, uint32_t key_rgb);
  // Sizes the texture to the picture and copies it: a picture of the layout, scaled up with a
  // smooth filter (codec/resample.h) when the texture's scale is above 1.
  void LoadImage(const Image& image);
  // The pixels of a picture of width x height layout pixels, already at this texture's scale.
  void LoadPixels(const Image& pixels, int width, int height);
  void LoadPixels(Image&& pixels, int width, int height);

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
  LayoutScale scale_;
  int width_ = 0, height_ = 0;
  Image image_;
  uint32_t clear_color_ = 0;
  uint64_t version_ = 0;
};

}  // namespace kumoyomi
