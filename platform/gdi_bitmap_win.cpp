/*
 * Keeps a DIB section selected in a memory DC, so that what GDI draws can be read straight from
 * memory. Sizes and coordinates arrive in layout pixels and are scaled on each call. SetScale
 * replaces the surface, so everything drawn before is lost and the caller has to draw again. A GDI
 * failure ends in Fail, which does not return.
 */
#include "platform/gdi_bitmap_win.h"

#include <cstdlib>

#include "platform/dib_win.h"

namespace kumoyomi {
namespace {

// COLORREF holds red in its lowest byte, the reverse of 0xRRGGBB: 0xFF8000 becomes 0x0080FF.
COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

GdiBitmap::GdiBitmap(int width, int height, std::function<void(const std::string&)> fatal, double scale)
    : width_(width), height_(height), scale_{scale}, fatal_(std::move(fatal)) {
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) Fail("CreateCompatibleDC");
  MakeSurface();
}

void GdiBitmap::MakeSurface() {
  const BITMAPINFO info = TopDownDib(scale_.Px(width_), scale_.Px(height_));
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) Fail("CreateDIBSection");
  bits_ = static_cast<const uint32_t*>(bits);
  HGDIOBJ previous = SelectObject(dc_, bitmap_);
  if (!previous || previous == HGDI_ERROR) Fail("SelectObject");
  // The DC's own first bitmap is kept for FreeSurface to select back, since a bitmap still
  // selected into a DC cannot be deleted.
  if (!old_bitmap_) old_bitmap_ = previous;
}

void GdiBitmap::FreeSurface() {
  if (dc_ && old_bitmap_) SelectObject(dc_, old_bitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
}

void GdiBitmap::SetScale(double scale) {
  FreeSurface();
  scale_.s = scale;
  MakeSurface();
}

GdiBitmap::~GdiBitmap() {
  FreeSurface();
  if (dc_) DeleteDC(dc_);
}

void GdiBitmap::Fail(const char* call) const {
  if (fatal_) fatal_(std::string("GDI ") + call + " failed (clock bitmap)");
  // Keeps the noreturn promise when there is no handler or the handler comes back.
  std::abort();
}

void GdiBitmap::FillSolid(uint32_t rgb) {
  HBRUSH brush = CreateSolidBrush(ToColorRef(rgb));
  if (!brush) Fail("CreateSolidBrush");
  const RECT all{0, 0, scale_.Px(width_), scale_.Px(height_)};
  const int ok = FillRect(dc_, &all, brush);
  DeleteObject(brush);
  if (!ok) Fail("FillRect");
}

void GdiBitmap::DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) {
  const PenLine l = ScaledLine(scale_, pen_width, x0, y0, x1, y1);
  HPEN pen = CreatePen(PS_SOLID, l.pen_width, ToColorRef(rgb));
  if (!pen) Fail("CreatePen");
  HGDIOBJ old = SelectObject(dc_, pen);
  if (!old || old == HGDI_ERROR) {
    DeleteObject(pen);
    Fail("SelectObject");
  }
  const bool ok = MoveToEx(dc_, l.x0, l.y0, nullptr) && LineTo(dc_, l.x1, l.y1);
  // The pen has to leave the DC before it is deleted.
  SelectObject(dc_, old);
  DeleteObject(pen);
  if (!ok) Fail("LineTo");
}

Image GdiBitmap::Pixels() const {
  GdiFlush();  // GDI may batch drawing; the bits must hold all of it
  Image image(scale_.Px(width_), scale_.Px(height_));
  // GDI does not maintain the top byte, so it is replaced: 0x00123456 reads as 0xFF123456.
  for (size_t i = 0; i < image.argb.size(); ++i) image.argb[i] = 0xFF000000u | (bits_[i] & 0x00FFFFFFu);
  return image;
}

}  // namespace kumoyomi
