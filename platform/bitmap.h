#pragma once
// An ordinary bitmap drawn on with a solid brush and solid pens: where the clock hands are
// drawn before they become a texture. A GDI bitmap in the product, a recorder in headless runs.
// Colours are RGB, 0x00RRGGBB.
#include <cstdint>

namespace kumoyomi {

class Bitmap {
 public:
  virtual ~Bitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The whole bitmap in one colour (a solid brush).
  virtual void FillSolid(uint32_t rgb) = 0;
  // MoveTo (x0, y0), LineTo (x1, y1) with a solid pen of the given width and colour.
  virtual void DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) = 0;
};

}  // namespace kumoyomi
