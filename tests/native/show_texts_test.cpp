/*
 * Checks how the show turns meanings, readings, hints and the music title into textures and where
 * it draws them. Strings go through SplitMeaning or straight to TextToTexture, which writes a text
 * texture and its matching panel; RunFrames then presents a frame whose sprites are compared by
 * texture, place, size and colour. The tests set the show's fields directly, after Create() and
 * before the frame that should show their effect.
 */
#include <gtest/gtest.h>

#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

// Each test begins with a started show, made in SetUp. A test that changes the screen size has to
// call Create() again, and must then use the new show's references.
class TextsTest : public ShowFixture {
 protected:
  void SetUp() override { Create(); }

  // Gives the game's idioms 0, 1, 2 these meanings and splits them.
  void Meanings(const std::u16string& a, const std::u16string& b, const std::u16string& c) {
    KumoyomiShowImpl& s = impl();
    // Numbers 0, 1 and 2 make idiom k of the game read entry k of the table, so the entries can be
    // overwritten without looking up what was dealt.
    s.Draw->GameNumbers = {0, 1, 2};
    s.Catalogue.MeaningTable[0] = a;
    s.Catalogue.MeaningTable[1] = b;
    s.Catalogue.MeaningTable[2] = c;
    s.SplitMeaning();
  }

  // Gives n characters of one UTF-16 unit each, running through 40 different ones in turn.
  // Neighbours differ, so a line cut one unit too early or late does not compare equal, and a
  // shorter result is the beginning of a longer one.
  static std::u16string Units(size_t n) {
    std::u16string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char16_t>(u'あ' + i % 40);
    return text;
  }
};

TEST_F(TextsTest, MeaningsAreCutInto13UnitLines) {
  struct Case { size_t length; size_t lines[3]; };
  // The first two lines take up to 13 units and the third takes whatever is left, without a limit:
  // 40 gives 13, 13 and 14.
  const Case cases[] = {{13, {13, 0, 0}}, {14, {13, 1, 0}}, {26, {13, 13, 0}}, {27, {13, 13, 1}}, {40, {13, 13, 14}},
                        {1, {1, 0, 0}}};
  KumoyomiShowImpl& s = impl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Meanings(Units(c.length), u"", u"");
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(s.MeaningLines[j].size(), c.lines[j]);
      // An empty line leaves its texture as it was, so there is no new size to compare.
      if (c.lines[j] == 0) continue;
      EXPECT_EQ(s.MeaningLines[j], Units(c.length).substr(13 * size_t(j), c.lines[j]));
      EXPECT_EQ(s.MeaningTextures[j]->Width(), s.SmallTextWriter->TextWidth(s.MeaningLines[j]) + 3);
      EXPECT_EQ(s.MeaningPanels[j]->Width(), s.MeaningTextures[j]->Width());
      EXPECT_EQ(s.MeaningPanels[j]->Height(), s.SmallTextWriter->TextHeight(s.MeaningLines[j]));
      EXPECT_EQ(s.MeaningPanels[j]->pixels().at(0, 0), kMeaningPanelColor);
    }
  }
  // Cut by units, not words: a line may begin with a comma.
  Meanings(u"男女の縁を取り持つ人媒酌人。のたとえ", u"", u"");
  EXPECT_EQ(s.MeaningLines[0], u"男女の縁を取り持つ人媒酌人");
  EXPECT_EQ(s.MeaningLines[1], u"。のたとえ");
}

TEST_F(TextsTest, EmptyTextChangesNothing) {
  KumoyomiShowImpl& s = impl();
  // An unchanged version shows that nothing was written, where equal pixels could also come from
  // writing the same text again.
  const uint64_t text = s.BgmMessageTexture->version(), panel = s.BgmMessagePanel->version();
  const int width = s.BgmMessageTexture->Width();
  s.TextToTexture(*s.BgmMessageTexture, u"", *s.SmallTextWriter);
  EXPECT_EQ(s.BgmMessageTexture->version(), text);
  EXPECT_EQ(s.BgmMessagePanel->version(), panel);
  EXPECT_EQ(s.BgmMessageTexture->Width(), width);
}

TEST_F(TextsTest, TextIsWhiteOnTransparentOverAPanelOfItsColour) {
  KumoyomiShowImpl& s = impl();
  s.TextToTexture(*s.ReadingTextures[2], u"きょそしんたい", *s.SmallTextWriter);
  const Image& text = s.ReadingTextures[2]->pixels();
  const Image& panel = s.ReadingPanels[2]->pixels();
  ASSERT_EQ(text.width, panel.width);
  ASSERT_EQ(text.height, panel.height);
  bool glyph = false;
  // Alpha may take any value at the edges of the letters, but their colour must be white, since
  // the real colour comes with the sprite. The glyph flag keeps a blank texture from passing.
  for (uint32_t p : text.argb) {
    EXPECT_TRUE(p == 0 || (p & 0x00FFFFFF) == 0x00FFFFFF) << std::hex << p;
    glyph |= p != 0;
  }
  EXPECT_TRUE(glyph);
  for (uint32_t p : panel.argb) ASSERT_EQ(p, kReadingPanelColor);
}

TEST_F(TextsTest, MeaningsAreRightAlignedBlueUntilCompleteThenPurple) {
  KumoyomiShowImpl& s = impl();
  for (bool always : {true, false}) {
    SCOPED_TRACE(always);
    Meanings(Units(27), Units(5), Units(14));
    s.MeaningAlways = always;
    s.IdiomDone = {0, 1, 0};
    RunFrames(1);
    struct Line { int index, y; bool done; };
    std::vector<Line> expected;
    // Line i of idiom k has index 3 * k + i and y = 60 + 120 * k + 20 * i, so the second line of
    // idiom 2 is index 7 at 300 + 20 = 320. With always off, just idiom 1, the complete one, is
    // expected.
    if (always) expected.insert(expected.end(), {{0, 60, false}, {1, 80, false}, {2, 100, false}});
    expected.push_back({3, 180, true});
    if (always) expected.insert(expected.end(), {{6, 300, false}, {7, 320, false}});
    std::vector<QueuedSprite> want;
    for (const Line& l : expected) {
      const Texture& panel = *s.MeaningPanels[l.index];
      const Texture& text = *s.MeaningTextures[l.index];
      // The panel comes before the text because later sprites cover earlier ones. Both end at 637,
      // 3 pixels short of the 640 layout, whatever their width.
      want.push_back({panel.id(), 640 - panel.Width() - 3, l.y, panel.Width(), panel.Height(), 0xFFFFFFFF});
      want.push_back({text.id(), 640 - text.Width() - 3, l.y, text.Width(), text.Height(),
                      l.done ? 0xFF800080u : 0xFF0000FFu});
    }
    std::vector<QueuedSprite> got;
    for (const QueuedSprite& q : graphics.last_scene)
      if (Name(q).rfind("meaning", 0) == 0) got.push_back(q);
    EXPECT_EQ(got, want);
  }
}

TEST_F(TextsTest, LinesANewMeaningDoesNotFillAreNotDrawn) {
  KumoyomiShowImpl& s = impl();
  // Fills all nine lines first, so that old text is left in textures 1 and 2 when the next meaning
  // needs one line. Drawing must go by the current lines; a texture's width would still show the
  // old text.
  Meanings(Units(40), Units(40), Units(40));
  const int old_width = s.MeaningTextures[2]->Width();
  Meanings(Units(13), Units(40), Units(40));
  EXPECT_EQ(s.MeaningTextures[2]->Width(), old_width) << "the old text stays in the texture";
  s.MeaningAlways = true;
  RunFrames(1);
  EXPECT_EQ(Drawn("meaning0").size(), 1u);
  EXPECT_TRUE(Drawn("meaning1").empty());
  EXPECT_TRUE(Drawn("meaning2").empty());
  EXPECT_EQ(Drawn("meaning5").size(), 1u);
}

TEST_F(TextsTest, ReadingsOfCompleteIdiomsAboveTheirRows) {
  KumoyomiShowImpl& s = impl();
  s.IdiomDone = {1, 0, 1};
  s.TextToTexture(*s.ReadingTextures[0], u"いちごいちえ", *s.SmallTextWriter);
  s.TextToTexture(*s.ReadingTextures[2], u"さんさんごご", *s.SmallTextWriter);
  RunFrames(1);
  std::vector<QueuedSprite> got;
  for (const QueuedSprite& q : graphics.last_scene)
    if (Name(q).rfind("reading", 0) == 0) got.push_back(q);
  // Readings start at x 480, at y = 3 + 120 * row, so row 2 is at 243. The panel is drawn untinted
  // and the text black.
  auto sprite = [](const Texture& t, int y, uint32_t c) { return QueuedSprite{t.id(), 480, y, t.Width(), t.Height(), c}; };
  EXPECT_EQ(got, (std::vector<QueuedSprite>{sprite(*s.ReadingPanels[0], 3, 0xFFFFFFFF),
                                            sprite(*s.ReadingTextures[0], 3, 0xFF000000),
                                            sprite(*s.ReadingPanels[2], 243, 0xFFFFFFFF),
                                            sprite(*s.ReadingTextures[2], 243, 0xFF000000)}));
}

TEST_F(TextsTest, HintAtTheBottomRightOfThe640Layout) {
  for (int width : {640, 800}) {
    SCOPED_TRACE(width);
    host.screen_width = width;
    KumoyomiShowImpl& s = Create();
    RunFrames(1);
    const Texture& hint = *s.CtrlHintTexture;
    // The place is worked out from 640 and not from the screen's width, so it is the same at 800.
    const int x = 640 - hint.Width() - 5;
    const size_t n = graphics.last_scene.size();
    // Needed before the indexing below: n is unsigned, and n - 2 would wrap round for a shorter
    // scene.
    ASSERT_GE(n, 2u);
    EXPECT_EQ(graphics.last_scene[n - 2], (QueuedSprite{s.CtrlHintPanel->id(), x, 450, hint.Width(), hint.Height(), 0xFFFFFFFF}));
    EXPECT_EQ(graphics.last_scene[n - 1], (QueuedSprite{hint.id(), x, 450, hint.Width(), hint.Height(), 0xFFD9196C}));
  }
}

TEST_F(TextsTest, MusicTitleWhileMusicIsOnAndNoHintWhileTheClockIsShown) {
  KumoyomiShowImpl& s = impl();
  s.BgmOn = true;
  s.ClockVisible = true;
  RunFrames(1);
  const size_t n = graphics.last_scene.size();
  const Texture& title = *s.BgmMessageTexture;
  // With no hint behind them, the title's panel and text are the last two sprites of the scene.
  EXPECT_EQ(graphics.last_scene[n - 2], (QueuedSprite{s.BgmMessagePanel->id(), 5, 450, title.Width(), title.Height(), 0xFFFFFFFF}));
  EXPECT_EQ(graphics.last_scene[n - 1], (QueuedSprite{title.id(), 5, 450, title.Width(), title.Height(), 0xFFFF0000}));
  EXPECT_TRUE(Drawn("hint").empty());
  EXPECT_TRUE(Drawn("hintpanel").empty());
}

TEST_F(TextsTest, TextWiderThanTheDeviceAllowsKeepsItsVisibleEnd) {
  KumoyomiShowImpl& s = impl();
  // The small writer's full-width unit is 13 pixels: 19 units and the 3-pixel margin fit 256.
  graphics.max_texture_width = 256;
  const std::u16string long_text = Units(40);
  const std::u16string pair = u"\U00020BB7";  // one character, two UTF-16 units
  struct Case { Texture* texture; std::u16string text; std::u16string shown; };
  // At most 19 units fit: 19 * 13 + 3 = 250, while 20 would need 263. In the sixth row the last 19
  // of 23 units would begin inside the second pair, so that pair is dropped and 18 remain. In the
  // last row the first 19 would end inside a pair, which again leaves 18.
  const Case cases[] = {
      {s.MeaningTextures[4], long_text, long_text.substr(21)},  // right-aligned: the end
      {s.ReadingTextures[1], long_text, long_text.substr(0, 19)},
      {s.BgmMessageTexture, long_text, long_text.substr(0, 19)},
      {s.MeaningTextures[0], long_text.substr(0, 19), long_text.substr(0, 19)},  // fits as it is
      {s.MeaningTextures[1], u"ああ" + pair + Units(17), pair + Units(17)},  // the pair kept whole
      {s.MeaningTextures[1], u"あ" + pair + pair + Units(18), Units(18)},     // never half a pair
      {s.ReadingTextures[0], Units(18) + pair + pair, Units(18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(s.TextureName(c.texture->id()) + " " + Utf16ToUtf8(c.text));
    s.TextToTexture(*c.texture, c.text, *s.SmallTextWriter);
    EXPECT_LE(c.texture->SurfaceWidth(), 256);
    EXPECT_EQ(c.texture->Width(), s.SmallTextWriter->TextWidth(c.shown) + 3);
    int width = 0;
    // The third argument says which end survives: true for the right-aligned meanings keeps the
    // end, false keeps the beginning. The width handed back already includes the margin.
    EXPECT_EQ(s.FitTextureWidth(c.text, *s.SmallTextWriter,
                                c.texture == s.MeaningTextures[4] || c.texture == s.MeaningTextures[1] ||
                                    c.texture == s.MeaningTextures[0],
                                width),
              c.shown);
    EXPECT_EQ(width, c.texture->Width());
  }
  EXPECT_EQ(s.MeaningPanels[4]->Width(), s.MeaningTextures[4]->Width());
}

TEST_F(TextsTest, SevenHundredUnitMeaningFitsTheDevice) {
  KumoyomiShowImpl& s = impl();
  const std::u16string meaning = Units(700);
  Meanings(meaning, u"", u"");
  // The third line holds 700 - 26 = 674 units. Shortening happens on the way into the texture, not
  // in MeaningLines.
  EXPECT_EQ(s.MeaningLines[2], meaning.substr(26)) << "the line itself stays whole";
  EXPECT_LE(s.MeaningTextures[2]->SurfaceWidth(), graphics.max_texture_width);
  // The lower bound catches a cut that throws away far more text than the device requires.
  EXPECT_GT(s.MeaningTextures[2]->Width(), graphics.max_texture_width / 2);
  s.MeaningAlways = true;
  RunFrames(1);
  const std::vector<QueuedSprite> line = Drawn("meaning2");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].x + line[0].w, 640 - 3) << "still right-aligned";
}

}  // namespace
}  // namespace kumoyomi::testing
