#pragma once
// A GDI bitmap (a 32-bit top-down DIB section in a memory DC) drawn on with solid brushes and
// pens. Its pixels can be read directly after GdiFlush.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/bitmap.h"
#include "codec/image.h"

namespace kumoyomi {

class GdiBitmap final : public Bitmap {
 public:
  // fatal receives the line to log when a GDI call fails; it must not return.
  // width x height layout pixels at `scale`.
  GdiBitmap(int width, int height, std::function<void(const std::string&)> fatal, double scale = 1.0);
  ~GdiBitmap() override;
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetScale(double scale) override;
  const LayoutScale& Scale() const { return scale_; }
  void FillSolid(uint32_t rgb) override;
  void DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) override;

  // The pixels at the bitmap's scale, alpha set opaque.
  Image Pixels() const;

 private:
  [[noreturn]] void Fail(const char* call) const;
  void MakeSurface();
  void FreeSurface();

  int width_, height_;
  LayoutScale scale_;
  std::function<void(const std::string&)> fatal_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  const uint32_t* bits_ = nullptr;
};

}  // namespace kumoyomi
