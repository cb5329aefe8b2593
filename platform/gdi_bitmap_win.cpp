/*
 * Draws solid fills and lines with GDI into a 32-bit memory bitmap and copies the result out as an
 * opaque Image. The constructor selects the bitmap into its own DC, where it stays until the
 * destructor, so drawing calls go straight to the pixels that Pixels reads. A failing GDI call
 * ends in Fail.
 */
#include "platform/gdi_bitmap_win.h"

#include <cstdlib>

namespace kumoyomi {
namespace {

// COLORREF keeps red in the low byte: 0x112233 becomes 0x332211.
COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

GdiBitmap::GdiBitmap(int width, int height, std::function<void(const std::string&)> fatal)
    : width_(width), height_(height), fatal_(std::move(fatal)) {
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) Fail("CreateCompatibleDC");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) Fail("CreateDIBSection");
  // This memory belongs to the bitmap and is valid only until bitmap_ is deleted.
  bits_ = static_cast<const uint32_t*>(bits);
  old_bitmap_ = SelectObject(dc_, bitmap_);
  if (!old_bitmap_ || old_bitmap_ == HGDI_ERROR) Fail("SelectObject");
}

GdiBitmap::~GdiBitmap() {
  // The DC's first bitmap goes back in, since a bitmap should not be deleted while selected.
  if (dc_ && old_bitmap_) SelectObject(dc_, old_bitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
}

// Never returns to its caller, even when fatal_ is empty or comes back, so callers continue only
// after success.
void GdiBitmap::Fail(const char* call) const {
  if (fatal_) fatal_(std::string("GDI ") + call + " failed (clock bitmap)");
  std::abort();
}

void GdiBitmap::FillSolid(uint32_t rgb) {
  HBRUSH brush = CreateSolidBrush(ToColorRef(rgb));
  if (!brush) Fail("CreateSolidBrush");
  const RECT all{0, 0, width_, height_};
  const int ok = FillRect(dc_, &all, brush);
  // Deleted before the result is checked, so the brush is freed on both outcomes.
  DeleteObject(brush);
  if (!ok) Fail("FillRect");
}

void GdiBitmap::DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) {
  HPEN pen = CreatePen(PS_SOLID, pen_width, ToColorRef(rgb));
  if (!pen) Fail("CreatePen");
  HGDIOBJ old = SelectObject(dc_, pen);
  if (!old || old == HGDI_ERROR) {
    DeleteObject(pen);
    Fail("SelectObject");
  }
  const bool ok = MoveToEx(dc_, x0, y0, nullptr) && LineTo(dc_, x1, y1);
  // The pen must leave the DC before it can be deleted.
  SelectObject(dc_, old);
  DeleteObject(pen);
  if (!ok) Fail("LineTo");
}

Image GdiBitmap::Pixels() const {
  GdiFlush();  // GDI may batch drawing; the bits must hold all of it
  Image image(width_, height_);
  // GDI does not maintain the top byte, so alpha is forced to opaque: 0x00123456 becomes
  // 0xFF123456. Rows of 32-bit pixels have no padding, which lets one index run over the whole
  // bitmap.
  for (size_t i = 0; i < image.argb.size(); ++i) image.argb[i] = 0xFF000000u | (bits_[i] & 0x00FFFFFFu);
  return image;
}

}  // namespace kumoyomi
