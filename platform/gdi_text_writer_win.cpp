#include "platform/gdi_text_writer_win.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/wide_text_win.h"
#include "platform/dib_win.h"
#include "platform/font_fallback.h"
#include "platform/font_fallback_win.h"

namespace kumoyomi {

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
  if (dc_ && old_font_) SelectObject(dc_, old_font_);
  if (font_) DeleteObject(font_);
  if (scaled_font_) DeleteObject(scaled_font_);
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
  // A point is 96/72 pixels of the layout whatever the system's DPI: the layout is made for
  // 640x480, and a larger display draws it at its own scale, texts included.
  logfont_.lfHeight = -MulDiv(points, 96, 72);
  Rebuild();
}

void GdiTextWriter::Rebuild() {
  HFONT font = CreateFontIndirectW(&logfont_);
  if (!font) {
    Fail("CreateFontIndirectW");
    return;
  }
  HGDIOBJ previous = SelectObject(dc_, font);
  if (!old_font_) old_font_ = previous;
  if (font_) DeleteObject(font_);
  font_ = font;
  if (scaled_font_) DeleteObject(scaled_font_);
  scaled_font_ = nullptr;
}

HFONT GdiTextWriter::ScaledFont(const LayoutScale& scale) {
  if (scaled_font_ && scaled_for_ == scale.s) return scaled_font_;
  if (scaled_font_) DeleteObject(scaled_font_);
  LOGFONTW scaled = logfont_;
  scaled.lfHeight = -std::max(1, scale.Px(-logfont_.lfHeight));
  scaled_font_ = CreateFontIndirectW(&scaled);
  scaled_for_ = scale.s;
  if (!scaled_font_) Fail("CreateFontIndirectW");
  return scaled_font_;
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
  const LayoutScale& scale = texture.Scale();
  const int n = static_cast<int>(text.size());
  SIZE size = Measure(text);
  if (size.cx <= 0 || size.cy <= 0) return;
  // At a scale above 1 each character goes where the layout's font puts it, scaled, and is
  // drawn by the font at the scaled size: the text covers the layout's box at any scale.
  std::vector<int> advances;
  TEXTMETRICW layout_metrics{};
  HFONT scaled_font = nullptr;
  if (!scale.Unit()) {
    std::vector<int> ends(size_t(n), 0);
    INT fit = 0;
    if (!GetTextExtentExPointW(dc_, W(text), n, INT_MAX, &fit, ends.data(), &size) ||
        !GetTextMetricsW(dc_, &layout_metrics)) {
      Fail("GetTextExtentExPointW");
      return;
    }
    advances.resize(size_t(n));
    for (int i = 0; i < n; ++i) advances[size_t(i)] = scale.Px(ends[size_t(i)]) - scale.Px(i ? ends[size_t(i - 1)] : 0);
    scaled_font = ScaledFont(scale);
    if (!scaled_font) return;
  }
  // Glyphs may overhang their advance (italics, some kana); give them a little room.
  const int pad = scale.Px(2);
  const int w = scale.Px(size.cx) + 2 * pad, h = scale.Px(size.cy);

  const BITMAPINFO bi = TopDownDib(w, h);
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
  if (scale.Unit()) {
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    if (!TextOutW(dc_, pad, 0, W(text), n)) Fail("TextOutW");
  } else {
    // The baseline where the layout's lies, scaled.
    SelectObject(dc_, scaled_font);
    SetTextAlign(dc_, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    if (!ExtTextOutW(dc_, pad, scale.Px(layout_metrics.tmAscent), 0, nullptr, W(text), UINT(n), advances.data()))
      Fail("ExtTextOutW");
    SelectObject(dc_, font_);
  }
  GdiFlush();

  // White text on black: the grey level is the coverage. Source-over onto the texture.
  const uint32_t* src = static_cast<const uint32_t*>(bits);
  Image& image = texture.EditPixels();
  const int left = scale.Px(x), top = scale.Px(y);
  for (int row = 0; row < h; ++row) {
    const int ty = top + row;
    if (ty < 0 || ty >= image.height) continue;
    for (int col = 0; col < w; ++col) {
      const int tx = left + col - pad;
      if (tx < 0 || tx >= image.width) continue;
      uint32_t p = src[size_t(row) * size_t(w) + size_t(col)];
      uint32_t a = std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
      if (a == 0) continue;
      uint32_t& d = image.at(tx, ty);
      const uint32_t da = d >> 24;
      const uint32_t keep = da * (255 - a) / 255;  // destination weight
      const uint32_t oa = a + keep;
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
