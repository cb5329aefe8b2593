#pragma once
// A text writer: a font and its glyphs. It measures texts and writes them into a texture as
// white pixels whose alpha is the glyph coverage, so the tint they are drawn with is the
// text colour.
#include <string>

#include "platform/texture.h"

namespace kumoyomi {

struct FontSpec {
  std::u16string face = u"ＭＳ Ｐゴシック";
  int height_px = 21;   // character height in pixels, used when point_size is 0
  int point_size = 0;   // when set, the size in points (at 96 dpi)
};

class TextWriter {
 public:
  virtual ~TextWriter() = default;
  virtual void SetFace(const std::u16string& face) = 0;
  virtual void SetPointSize(int points) = 0;
  // The face in use: the one set, or the one that stands in for it where it is missing.
  virtual std::u16string Face() const = 0;
  virtual int TextWidth(const std::u16string& text) = 0;
  virtual int TextHeight(const std::u16string& text) = 0;
  // Blends white glyphs over what the texture holds, top-left of the text at (x, y).
  virtual void WriteText(Texture& texture, int x, int y, const std::u16string& text) = 0;
};

}  // namespace kumoyomi
