#pragma once
// A text writer with made-up but fixed metrics, for headless runs: every half-width unit is
// about half an em wide, every other unit one em; the height is 1.25 em. It writes each
// character as a white box outline with a hatch inside, so a drawn text is visible.
#include <string>

#include "platform/text_writer.h"

namespace kumoyomi {

class FakeTextWriter final : public TextWriter {
 public:
  explicit FakeTextWriter(const FontSpec& font) : font_(font) {}

  void SetFace(const std::u16string& face) override { font_.face = face; }
  void SetPointSize(int points) override { font_.point_size = points; }
  std::u16string Face() const override { return font_.face; }
  int TextWidth(const std::u16string& text) override;
  int TextHeight(const std::u16string& text) override;
  void WriteText(Texture& texture, int x, int y, const std::u16string& text) override;

  const FontSpec& font() const { return font_; }
  // The em in pixels: the point size at 96 dpi when set, else the pixel height.
  int EmPixels() const;
  int UnitWidth(char16_t unit) const;

 private:
  FontSpec font_;
};

}  // namespace kumoyomi
