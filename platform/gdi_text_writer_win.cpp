/*
 * Renders strings with a GDI font and blends them as white into a texture's pixels. One memory DC
 * serves the whole object: it holds the current font, measures text and, while a string is drawn,
 * a temporary DIB section. The face and size setters edit the same LOGFONT and rebuild the font
 * from it, so changing one keeps the other. A failing GDI call is reported through the callback,
 * if one is set, and does not throw.
 */
#include "platform/gdi_text_writer_win.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/font_fallback.h"
#include "platform/font_fallback_win.h"

namespace kumoyomi {
namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace

GdiTextWriter::GdiTextWriter(const FontSpec& font, std::function<void(const std::string&)> on_failure)
    : on_failure_(std::move(on_failure)) {
  logfont_.lfCharSet = SHIFTJIS_CHARSET;
  logfont_.lfQuality = ANTIALIASED_QUALITY;
  logfont_.lfWeight = FW_NORMAL;
  logfont_.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logfont_.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logfont_.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) Fail("CreateCompatibleDC");
  // The height is still 0 here, so SetFace only stores the name; the font is first created when
  // the size is set below.
  SetFace(font.face);
  if (font.point_size > 0) {
    SetPointSize(font.point_size);
  } else {
    logfont_.lfHeight = -font.height_px;
    Rebuild();
  }
}

GdiTextWriter::~GdiTextWriter() {
  // GDI does not delete a font that is selected into a DC, so the DC's first font goes back in
  // before font_ is deleted.
  if (dc_ && old_font_) SelectObject(dc_, old_font_);
  if (font_) DeleteObject(font_);
  if (dc_) DeleteDC(dc_);
}

void GdiTextWriter::Fail(const char* call) {
  std::string line = std::string(call) + " failed: error " + std::to_string(GetLastError());
  if (on_failure_) on_failure_(line);
}

void GdiTextWriter::SetFace(const std::u16string& wanted) {
  // A Windows in another language may lack the named face: GDI would then pick a Western
  // one without the Japanese characters.
  if (japanese_faces_.empty()) japanese_faces_ = JapaneseFaceInfos(dc_);
  const std::u16string face = JapaneseFaceFor(wanted, japanese_faces_);
  std::memset(logfont_.lfFaceName, 0, sizeof logfont_.lfFaceName);
  // At most 31 units are copied, so the zeroed array keeps its terminator.
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(logfont_.lfFaceName, face.data(), n * sizeof(wchar_t));
  if (logfont_.lfHeight != 0) Rebuild();
}

std::u16string GdiTextWriter::Face() const {
  return std::u16string(reinterpret_cast<const char16_t*>(logfont_.lfFaceName), wcsnlen(logfont_.lfFaceName, LF_FACESIZE));
}

void GdiTextWriter::SetPointSize(int points) {
  // Points at the screen's resolution, the way the form framework converts them.
  int dpi = dc_ ? GetDeviceCaps(dc_, LOGPIXELSY) : 96;
  if (dpi <= 0) dpi = 96;
  // A negative height asks for character height rather than cell height: 12 points at 96 dpi give
  // -16.
  logfont_.lfHeight = -MulDiv(points, dpi, 72);
  Rebuild();
}

void GdiTextWriter::Rebuild() {
  HFONT font = CreateFontIndirectW(&logfont_);
  if (!font) {
    Fail("CreateFontIndirectW");
    return;
  }
  HGDIOBJ previous = SelectObject(dc_, font);
  // Only the first rebuild finds the DC's own font; later ones get back font_, which can be
  // deleted now that the new font has replaced it.
  if (!old_font_) old_font_ = previous;
  if (font_) DeleteObject(font_);
  font_ = font;
}

SIZE GdiTextWriter::Measure(const std::u16string& text) {
  SIZE size{0, 0};
  if (!GetTextExtentPoint32W(dc_, W(text), static_cast<int>(text.size()), &size)) {
    Fail("GetTextExtentPoint32W");
    // A zero size makes WriteText return before it creates a bitmap.
    return SIZE{0, 0};
  }
  return size;
}

int GdiTextWriter::TextWidth(const std::u16string& text) { return Measure(text).cx; }
int GdiTextWriter::TextHeight(const std::u16string& text) { return Measure(text).cy; }

void GdiTextWriter::WriteText(Texture& texture, int x, int y, const std::u16string& text) {
  if (text.empty()) return;
  SIZE size = Measure(text);
  // Glyphs may overhang their advance (italics, some kana); give them a little room.
  const int pad = 2;
  const int w = size.cx + 2 * pad, h = size.cy;
  if (size.cx <= 0 || h <= 0) return;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    Fail("CreateDIBSection");
    return;
  }
  std::memset(bits, 0, size_t(w) * size_t(h) * 4);
  HGDIOBJ old_bitmap = SelectObject(dc_, dib);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(255, 255, 255));
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  if (!TextOutW(dc_, pad, 0, W(text), static_cast<int>(text.size()))) Fail("TextOutW");
  // GDI may batch its drawing, so it must be flushed before the pixels are read through the
  // pointer.
  GdiFlush();

  // White text on black: the grey level is the coverage. Source-over onto the texture.
  const uint32_t* src = static_cast<const uint32_t*>(bits);
  Image& image = texture.EditPixels();
  for (int row = 0; row < h; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= image.height) continue;
    for (int col = 0; col < w; ++col) {
      // Column 2 of the DIB lands on x, so an overhang to the left can reach x - 2.
      const int tx = x + col - pad;
      if (tx < 0 || tx >= image.width) continue;
      uint32_t p = src[size_t(row) * size_t(w) + size_t(col)];
      uint32_t a = std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
      if (a == 0) continue;
      uint32_t& d = image.at(tx, ty);
      const uint32_t da = d >> 24;
      const uint32_t keep = da * (255 - a) / 255;  // destination weight
      const uint32_t oa = a + keep;
      // Colours are averaged by their alpha weights, rounded. Coverage 128 over opaque black: keep
      // is 127, oa 255, and each channel (255 * 128 + 127) / 255 = 128. Over an empty texel keep
      // is 0 and the result is pure white with alpha a. oa is at least a, which is not 0 here, so
      // the division is defined.
      auto mix = [&](int shift) {
        uint32_t dc = (d >> shift) & 0xFFu;
        return (255 * a + dc * keep + oa / 2) / oa;
      };
      d = (oa << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
    }
  }
  SelectObject(dc_, old_bitmap);
  DeleteObject(dib);
}

}  // namespace kumoyomi
