#pragma once
// TextWriter on GDI: the font is a GDI font, glyphs are drawn anti-aliased into a DIB
// section and blended into the texture's pixels as white with alpha = coverage. Sizes are
// pixels of the 640x480 layout, whatever the system's DPI; a texture at a larger scale gets
// the glyphs of the font at that scale, placed by the layout's advances.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/font_fallback.h"
#include "platform/text_writer.h"

namespace kumoyomi {

class GdiTextWriter final : public TextWriter {
 public:
  // on_failure is called with a description when a GDI call fails (the graphics log).
  explicit GdiTextWriter(const FontSpec& font,
                         std::function<void(const std::string&)> on_failure = {});
  ~GdiTextWriter() override;
  GdiTextWriter(const GdiTextWriter&) = delete;
  GdiTextWriter& operator=(const GdiTextWriter&) = delete;

  void SetFace(const std::u16string& face) override;
  void SetPointSize(int points) override;
  std::u16string Face() const override;
  int TextWidth(const std::u16string& text) override;
  int TextHeight(const std::u16string& text) override;
  void WriteText(Texture& texture, int x, int y, const std::u16string& text) override;

  // The LOGFONT height in use (negative: character height in pixels).
  LONG font_height() const { return logfont_.lfHeight; }

 private:
  void Fail(const char* call);
  void Rebuild();
  // The font at the layout's size times the scale, made when first asked for.
  HFONT ScaledFont(const LayoutScale& scale);
  SIZE Measure(const std::u16string& text);

  std::function<void(const std::string&)> on_failure_;
  LOGFONTW logfont_{};
  HDC dc_ = nullptr;
  std::vector<JapaneseFaceInfo> japanese_faces_;  // listed once, at the first face asked for
  HFONT font_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
  HFONT scaled_font_ = nullptr;
  double scaled_for_ = 0;
};

}  // namespace kumoyomi
