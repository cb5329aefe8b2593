// The GDI text writer: Japanese measured and rendered as white coverage.
#include "platform/gdi_text_writer_win.h"

#include "platform/font_fallback_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace kumoyomi {
namespace {

struct Coverage {
  int covered = 0;   // alpha > 0
  int partial = 0;   // 0 < alpha < 255
  int not_white = 0; // covered pixels whose colour is not white
};

Coverage Measure(const Texture& t) {
  Coverage c;
  for (uint32_t p : t.pixels().argb) {
    uint32_t a = p >> 24;
    if (a == 0) continue;
    ++c.covered;
    c.partial += a < 255;
    c.not_white += (p & 0xFFFFFF) != 0xFFFFFF;
  }
  return c;
}

void Render(GdiTextWriter& writer, Texture& t, const std::u16string& text) {
  t.set_clear_color(0);
  t.SetSize(writer.TextWidth(text), writer.TextHeight(text));
  writer.WriteText(t, 0, 0, text);
}

TEST(GdiTextWriter, FontSizesFollowTheFormFont) {
  GdiTextWriter big(FontSpec{});
  EXPECT_EQ(big.font_height(), -21);
  GdiTextWriter small(FontSpec{});
  small.SetPointSize(10);
  EXPECT_EQ(small.font_height(), -13);  // 10 pt at 96 dpi
  EXPECT_GE(big.TextHeight(u"四"), 21);
  EXPECT_LT(small.TextHeight(u"四"), big.TextHeight(u"四"));
}

TEST(GdiTextWriter, WidthGrowsWithTheText) {
  GdiTextWriter writer(FontSpec{});
  const int one = writer.TextWidth(u"四");
  const int four = writer.TextWidth(u"四字熟語");
  EXPECT_GT(one, 10);
  EXPECT_GE(four, 4 * one - 4);
  EXPECT_EQ(writer.TextWidth(u""), 0);
  // Proportional face: a narrow ASCII letter is narrower than a kanji.
  EXPECT_LT(writer.TextWidth(u"i"), one);
}

TEST(GdiTextWriter, RendersJapaneseAsAntiAliasedWhite) {
  GdiTextWriter writer(FontSpec{});
  Texture a(0), b(1);
  Render(writer, a, u"四");
  Render(writer, b, u"語");
  Coverage ca = Measure(a), cb = Measure(b);
  EXPECT_GT(ca.covered, 20);
  EXPECT_GT(ca.partial, 0) << "no anti-aliased edge pixels";
  EXPECT_EQ(ca.not_white, 0);
  // Real glyphs, not one "missing character" box for both.
  EXPECT_NE(a.pixels().argb, b.pixels().argb);
  EXPECT_GT(cb.covered, ca.covered);  // 語 has more strokes than 四
}

TEST(GdiTextWriter, BlendsOverWhatTheTextureHolds) {
  GdiTextWriter writer(FontSpec{});
  Texture t(0);
  const std::u16string text = u"ＢＧＭ設定中...";
  t.set_clear_color(0xFF0000FFu);  // opaque blue
  t.SetSize(writer.TextWidth(text) + 10, writer.TextHeight(text));
  writer.WriteText(t, 5, 0, text);
  int whitened = 0;
  for (uint32_t p : t.pixels().argb) {
    EXPECT_EQ(p >> 24, 0xFFu);           // stays opaque
    EXPECT_EQ(p & 0xFF, 0xFFu);          // blue channel: blue and white both full
    whitened += ((p >> 16) & 0xFF) > 0;  // red only comes from the white text
  }
  EXPECT_GT(whitened, 20);
  // The 5-pixel margin on the left is untouched.
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(t.pixels().at(x, y), 0xFF0000FFu);
}

TEST(GdiTextWriter, ClipsToTheTexture) {
  GdiTextWriter writer(FontSpec{});
  Texture t(0);
  t.SetSize(8, 8);
  const uint64_t before = t.version();
  writer.WriteText(t, -5, -5, u"四字熟語");
  writer.WriteText(t, 100, 100, u"四字熟語");
  EXPECT_GT(t.version(), before);
  EXPECT_EQ(t.Width(), 8);
}

TEST(GdiTextWriter, ChangingTheFaceKeepsTheSize) {
  GdiTextWriter writer(FontSpec{});
  writer.SetPointSize(10);
  writer.SetFace(u"ＭＳ ゴシック");
  EXPECT_EQ(writer.font_height(), -13);
  EXPECT_GT(writer.TextWidth(u"四"), 0);
}

TEST(GdiTextWriter, AMissingOrVerticalFaceGivesWayToAProportionalJapaneseOne) {
  const std::vector<JapaneseFaceInfo> installed = JapaneseFaceInfos();
  ASSERT_FALSE(installed.empty()) << "no Japanese face on this system";
  auto pitch_of = [&](const std::u16string& face) {
    auto it = std::find_if(installed.begin(), installed.end(), [&](const JapaneseFaceInfo& f) { return f.name == face; });
    return it == installed.end() ? std::optional<bool>() : std::optional<bool>(it->fixed_pitch);
  };
  for (const std::u16string wanted : {u"No Such Face", u"@ＭＳ ゴシック"}) {
    GdiTextWriter writer(FontSpec{wanted});
    const std::u16string face = writer.Face();
    EXPECT_NE(face, wanted);
    EXPECT_EQ(pitch_of(face), std::optional<bool>(false)) << "not a proportional Japanese face";
  }
}

}  // namespace
}  // namespace kumoyomi
