/*
 * Every measurement comes from one em size, and drawing advances by the same unit widths that
 * TextWidth adds up, so measured and drawn texts agree without any installed font.
 */
#include "platform/recording_text_writer.h"

#include <algorithm>

namespace kumoyomi {

int FakeTextWriter::EmPixels() const {
  // Adding 36, half the divisor, rounds to the nearest pixel: 11 points are 14.67 pixels and give
  // 1092 / 72 = 15.
  if (font_.point_size > 0) return (font_.point_size * 96 + 36) / 72;
  return font_.height_px;
}

int FakeTextWriter::UnitWidth(char16_t unit) const {
  const bool half = unit < 0x100 || (unit >= 0xFF61 && unit <= 0xFF9F);
  // Half of an odd em is rounded up: 21 pixels give 11.
  return half ? (EmPixels() + 1) / 2 : EmPixels();
}

int FakeTextWriter::TextWidth(const std::u16string& text) {
  int width = 0;
  for (char16_t u : text) width += UnitWidth(u);
  return width;
}

int FakeTextWriter::TextHeight(const std::u16string&) { return EmPixels() + EmPixels() / 4; }

void FakeTextWriter::WriteText(Texture& texture, int x, int y, const std::u16string& text) {
  // Laid out in layout pixels, drawn at the texture's scale: each layout pixel of a glyph
  // covers its share of device pixels.
  const LayoutScale& s = texture.Scale();
  Image& image = texture.EditPixels();
  const int height = TextHeight(text);
  auto blend = [&](int px, int py, uint32_t alpha) {
    // One layout pixel ends where the next begins, so a fractional scale leaves no gaps.
    for (int dy = s.Px(py); dy < s.Px(py + 1); ++dy)
      for (int dx = s.Px(px); dx < s.Px(px + 1); ++dx) {
        if (dx < 0 || dy < 0 || dx >= image.width || dy >= image.height) continue;
        uint32_t& p = image.at(dx, dy);
        // Alpha never drops, so overlapping texts keep their solid outlines.
        p = (std::max(p >> 24, alpha) << 24) | 0x00FFFFFFu;
      }
  };
  int left = x;
  for (char16_t u : text) {
    const int w = UnitWidth(u);
    for (int gy = 1; gy < height - 1; ++gy)
      for (int gx = 1; gx < w - 1; ++gx) {
        const bool edge = gx == 1 || gy == 1 || gx == w - 2 || gy == height - 2;
        if (edge)
          blend(left + gx, y + gy, 0xFF);
        else if ((gx + gy + u) % 3 == 0)
          blend(left + gx, y + gy, 0x80);
      }
    left += w;
  }
}

}  // namespace kumoyomi
