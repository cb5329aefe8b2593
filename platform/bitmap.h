#pragma once
// An ordinary bitmap drawn on with a solid brush and solid pens: where the clock hands are
// drawn before they become a texture. A GDI bitmap in the product, a recorder in headless runs.
// Colours are RGB, 0x00RRGGBB.
#include <cstdint>

#include "platform/layout_scale.h"

namespace kumoyomi {

// Sizes and coordinates are layout pixels; the bitmap holds them at its scale (pens too).
class Bitmap {
 public:
  virtual ~Bitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Empties the bitmap at a new scale.
  virtual void SetScale(double scale) = 0;
  // The whole bitmap in one colour (a solid brush).
  virtual void FillSolid(uint32_t rgb) = 0;
  // MoveTo (x0, y0), LineTo (x1, y1) with a solid pen of the given width and colour.
  virtual void DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) = 0;
};

// A line of the layout as a bitmap at scale s draws it: pen and end points in device pixels
// (a pen at least one pixel wide).
struct PenLine {
  int pen_width, x0, y0, x1, y1;
};
inline PenLine ScaledLine(const LayoutScale& scale, int pen_width, int x0, int y0, int x1, int y1) {
  const int pen = scale.Px(pen_width);
  return {pen < 1 ? 1 : pen, scale.Px(x0), scale.Px(y0), scale.Px(x1), scale.Px(y1)};
}

}  // namespace kumoyomi
