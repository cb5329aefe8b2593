// The 640x480 layout drawn at the size of a larger display's picture: the scale, where the
// layout lands in device pixels, what the textures hold at the scale, and a change of scale
// while the show runs. The game (its trace and its layout-unit scene) is the same at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/layout_scale.h"
#include "saver/show/picture_loads.h"
#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

struct Size {
  int w, h;
  double s;
  int buffer_w, buffer_h;
  // round(v * s) of layout places: the second slot column (515), the second slot row (143),
  // the Ctrl hint's right edge (635) and the clock's centre (240).
  int slot_x, slot_y, hint_right, clock_centre;
};

const Size kSizes[] = {
    {640, 480, 1, 640, 480, 515, 143, 635, 240},
    {1024, 768, 1.6, 1024, 768, 824, 229, 1016, 384},
    {1280, 1024, 2, 1280, 960, 1030, 286, 1270, 480},
    {1366, 768, 1.6, 1024, 768, 824, 229, 1016, 384},
    {1920, 1080, 2.25, 1440, 1080, 1159, 322, 1429, 540},
    {2560, 1440, 3, 1920, 1440, 1545, 429, 1905, 720},
    {3840, 2160, 4.5, 2880, 2160, 2318, 644, 2858, 1080},
    {5120, 2880, 6, 3840, 2880, 3090, 858, 3810, 1440},
};

std::string SizeName(const Size& z) { return std::to_string(z.w) + "x" + std::to_string(z.h); }

TEST(LayoutScale, TheWindowPathDrawsAtItsPicturesWidthOver640) {
  for (const Size& z : kSizes) {
    SCOPED_TRACE(SizeName(z));
    const PixelRect picture = FitPicture(z.w, z.h);
    EXPECT_DOUBLE_EQ(ScaleFor(DisplayPath::kWindow, picture), z.s);
    EXPECT_EQ(BufferFor(DisplayPath::kWindow, picture), (BufferSize{z.buffer_w, z.buffer_h}));
    // Full screen and the preview keep drawing at 640x480.
    EXPECT_DOUBLE_EQ(ScaleFor(DisplayPath::kFullScreen, PictureRectFor(DisplayPath::kFullScreen, z.w, z.h)), 1);
    EXPECT_DOUBLE_EQ(ScaleFor(DisplayPath::kPreview, PictureRectFor(DisplayPath::kPreview, z.w, z.h)), 1);
    // The layout fills the back buffer to the last pixel.
    const LayoutScale s{z.s};
    EXPECT_EQ(s.Px(640), z.buffer_w);
    EXPECT_EQ(s.Px(480), z.buffer_h);
  }
  // A picture smaller than the layout is drawn at 640x480 and scaled down into it.
  EXPECT_DOUBLE_EQ(ScaleFor(DisplayPath::kWindow, FitPicture(320, 240)), 1);
  EXPECT_EQ(BufferFor(DisplayPath::kWindow, FitPicture(320, 240)), (BufferSize{640, 480}));
  EXPECT_EQ(DescribeScale(DisplayPath::kWindow, FitPicture(1920, 1080)), "2.25 picture 1440x1080");
  EXPECT_EQ(DescribeScale(DisplayPath::kFullScreen, FitPicture(640, 480)), "1 picture 640x480");
  EXPECT_EQ(DescribeScale(DisplayPath::kWindow, FitPicture(1366, 768)), "1.6 picture 1024x768");
}

TEST(LayoutScale, NothingMovesMoreThanHalfAPixelAndTouchingSpansStillTouch) {
  for (double s : {1.0, 1.3, 1.6, 2.25, 2.999, 4.5, 6.0}) {
    const LayoutScale scale{s};
    for (int v = -40; v <= 700; ++v) {
      EXPECT_LE(std::fabs(scale.Px(v) - v * s), 0.5) << s << " " << v;
      // [v, v + w) and [v + w, ...) share their edge; no gap, no overlap.
      for (int w : {1, 13, 30})
        EXPECT_EQ(scale.Px(v) + scale.Span(v, w), scale.Px(v + w)) << s << " " << v << " " << w;
    }
  }
}

TEST(TextureScale, SizesAndRectanglesAreLayoutPixelsHeldAtTheScale) {
  Texture t(0, 2.25);
  t.SetSize(10, 4);
  EXPECT_EQ(std::make_pair(t.Width(), t.Height()), std::make_pair(10, 4));
  EXPECT_EQ(std::make_pair(t.PixelWidth(), t.PixelHeight()), std::make_pair(23, 9));  // 22.5 and 9 rounded
  t.FillRect(2, 0, 4, 4, 0xFF0000FFu);
  // Layout x 2..4 is device x round(4.5)..round(9): 5..8.
  EXPECT_EQ(t.pixels().at(4, 0), 0u);
  EXPECT_EQ(t.pixels().at(5, 0), 0xFF0000FFu);
  EXPECT_EQ(t.pixels().at(8, 8), 0xFF0000FFu);
  EXPECT_EQ(t.pixels().at(9, 0), 0u);
  t.ColorKey(0, 0, 10, 4, 0);
  EXPECT_EQ(t.pixels().at(0, 0) >> 24, 0u);
  EXPECT_EQ(t.pixels().at(6, 3) >> 24, 0xFFu);
  // A new scale empties the texture.
  t.SetScale(3);
  EXPECT_EQ(t.PixelWidth(), 0);
  t.SetSize(10, 4);
  EXPECT_EQ(t.PixelWidth(), 30);
}

TEST(TextureScale, APictureIsScaledUpSmoothlyWithoutADarkFringe) {
  // A white disc keyed on black: the edge fades to transparent, never to grey.
  Image disc(16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 36) disc.at(x, y) = 0xFFFFFFFFu;
  Texture t(0, 2.25);
  t.LoadImage(disc);
  EXPECT_EQ(std::make_pair(t.Width(), t.Height()), std::make_pair(16, 16));
  ASSERT_EQ(std::make_pair(t.PixelWidth(), t.PixelHeight()), std::make_pair(36, 36));
  int partial = 0;
  for (uint32_t p : t.pixels().argb) {
    const uint32_t a = p >> 24;
    if (a > 0) {
      EXPECT_GE(p & 0xFFu, 250u) << "a see-through edge darkened";
    }
    if (a > 0 && a < 255) ++partial;
  }
  EXPECT_GT(partial, 0) << "the edge is not smooth";
  EXPECT_EQ(t.pixels().at(18, 18), 0xFFFFFFFFu);
  EXPECT_EQ(t.pixels().at(0, 0) >> 24, 0u);
  // At scale 1 the picture is copied as it is.
  Texture unit(1);
  unit.LoadImage(disc);
  EXPECT_EQ(unit.pixels().argb, disc.argb);
}

// What the headless show of one size did: its trace and every scene in layout pixels.
struct ShowRun {
  std::vector<std::string> trace;
  std::vector<std::vector<QueuedSprite>> scenes;
};

class ShowScaleTest : public ShowFixture {
 protected:
  // The show on the window path of a monitor of w x h.
  KumoyomiShowImpl& CreateOn(int w, int h) {
    graphics.path = DisplayPath::kWindow;
    graphics.picture = FitPicture(w, h);
    host.PutFile(kSettingsFile, Sjis(u"[Clock]\r\nVisible=0\r\n[Imi]\r\nHyoji=1\r\n"));
    return Create();
  }
  QueuedSprite First(const std::string& name) {
    const std::vector<QueuedSprite> found = Drawn(name);
    EXPECT_FALSE(found.empty()) << name;
    return found.empty() ? QueuedSprite{} : found.front();
  }
  // Ends the show and makes ready for the next one; answers its trace.
  std::vector<std::string> End() {
    show.reset();
    graphics.ReleaseResources();
    graphics.bitmap_loads.clear();
    host.now_ms = kClockStart;
    std::vector<std::string> lines;
    lines.swap(trace.lines);
    return lines;
  }
  // Ctrl: the clock for a minute.
  void ShowClock() {
    host.At(host.now_ms, [this] { show->FormKeyDown(0x11, true); });
    RunFrames(2);
  }
};

TEST_F(ShowScaleTest, EverySizeDrawsTheSameLayoutAtItsScale) {
  for (const Size& z : kSizes) {
    SCOPED_TRACE(SizeName(z));
    KumoyomiShowImpl& s = CreateOn(z.w, z.h);
    EXPECT_DOUBLE_EQ(graphics.Scale(), z.s);
    RunFrames(30);
    EXPECT_DOUBLE_EQ(graphics.last_scene_scale, z.s);

    // The layout fills the picture; the places of the table land where they should.
    EXPECT_EQ(graphics.DrawnAt(First("background")), (PixelRect{0, 0, z.buffer_w, z.buffer_h}));
    const QueuedSprite hint = First("hint");
    EXPECT_EQ(hint.x + hint.w, 635);
    EXPECT_EQ(graphics.DrawnAt(hint).right, z.hint_right);
    EXPECT_EQ(graphics.DrawnAt(First("hintpanel")), graphics.DrawnAt(hint)) << "the panel moved off its text";
    ShowClock();
    const QueuedSprite clock = First("clock");
    EXPECT_EQ(graphics.DrawnAt(clock), (PixelRect{0, 0, 2 * z.clock_centre, 2 * z.clock_centre}));
    EXPECT_EQ(LayoutScale{z.s}.Px(s.Kaitoran[1][1].X), z.slot_x);
    EXPECT_EQ(LayoutScale{z.s}.Px(s.Kaitoran[1][1].Y), z.slot_y);
    // Meaning lines: right-aligned 3 pixels from the edge, 20 apart.
    const std::vector<QueuedSprite> meanings = Drawn("meaning0");
    ASSERT_EQ(meanings.size(), 1u);
    EXPECT_EQ(graphics.DrawnAt(meanings[0]).right, LayoutScale{z.s}.Px(637));
    EXPECT_EQ(graphics.DrawnAt(meanings[0]).top, LayoutScale{z.s}.Px(60));

    // Texts, panels, pictures and the clock's hands are held at the scale.
    for (const Texture* t : {s.CtrlHintTexture, s.CtrlHintPanel, s.CharTextures[0], s.MeaningTextures[0],
                             s.BackgroundTexture, s.SharkTexture, s.Point1Texture, s.ClockTexture}) {
      EXPECT_EQ(t->PixelWidth(), LayoutScale{z.s}.Px(t->Width())) << s.TextureName(t->id());
      EXPECT_EQ(t->PixelHeight(), LayoutScale{z.s}.Px(t->Height())) << s.TextureName(t->id());
    }
    ASSERT_FALSE(graphics.bitmap_loads.empty());
    const std::vector<std::string>& hands = graphics.bitmap_loads.back().drawn;
    ASSERT_GE(hands.size(), 3u);
    EXPECT_EQ(hands[1].substr(0, hands[1].find(' ', 5)), "line " + std::to_string(LayoutScale{z.s}.Px(8)));
    EXPECT_NE(hands[1].find(" " + std::to_string(z.clock_centre) + "," + std::to_string(z.clock_centre) + " "),
              std::string::npos)
        << hands[1];
    End();
  }
}

TEST_F(ShowScaleTest, TheGameIsTheSameAtEverySize) {
  auto run = [&](int w, int h) {
    ShowRun r;
    CreateOn(w, h);
    for (int f = 0; f < 400; ++f) {
      if (f == 200) ShowClock();
      RunFrames(1);
      r.scenes.push_back(graphics.last_scene);
    }
    r.trace = End();
    return r;
  };
  const ShowRun at640 = run(640, 480);
  for (const Size& z : kSizes) {
    SCOPED_TRACE(SizeName(z));
    const ShowRun r = run(z.w, z.h);
    EXPECT_EQ(r.trace, at640.trace);
    EXPECT_TRUE(r.scenes == at640.scenes) << "the layout-unit scene differs";
  }
}

TEST_F(ShowScaleTest, AChangeOfScaleMakesEverythingAgainAndTheGameGoesOn) {
  // The same run once on a steady 1920x1080 monitor and once through a change to 3840x2160
  // and back to 1366x768: the game and its layout do not notice.
  auto run = [&](bool change) {
    ShowRun r;
    KumoyomiShowImpl& s = CreateOn(1920, 1080);
    ShowClock();
    for (int f = 0; f < 300; ++f) {
      if (change && (f == 100 || f == 200)) {
        const bool up = f == 100;
        std::vector<std::string> calls;
        graphics.calls = &calls;
        EXPECT_TRUE(graphics.DisplayChanged(up ? 3840 : 1366, up ? 2160 : 768));
        graphics.calls = nullptr;
        EXPECT_EQ(calls.back(), up ? "Scale 4.5" : "Scale 1.6");
        // Emptied at the new scale, then made again by the show.
        EXPECT_EQ(s.BackgroundTexture->PixelWidth(), 0);
        const size_t loads = graphics.bitmap_loads.size();
        s.ScaleChanged();
        const LayoutScale now{graphics.Scale()};
        EXPECT_EQ(s.BackgroundTexture->PixelWidth(), up ? 2880 : 1024);
        EXPECT_EQ(s.CtrlHintTexture->PixelWidth(), now.Px(s.CtrlHintTexture->Width()));
        EXPECT_EQ(s.BgmMessageTexture->PixelWidth(), now.Px(s.BgmMessageTexture->Width()));
        for (const Texture* t : s.CharTextures) EXPECT_EQ(t->PixelWidth(), now.Px(t->Width()));
        EXPECT_EQ(graphics.bitmap_loads.size(), loads + 1) << "the hands were not drawn again";
        EXPECT_EQ(graphics.bitmap_loads.back().drawn[1].substr(0, 8), up ? "line 36 " : "line 13 ");
        bool glyphs = false;
        for (uint32_t p : s.CtrlHintTexture->pixels().argb) glyphs |= (p >> 24) == 0xFF;
        EXPECT_TRUE(glyphs) << "the hint was not written again";
      }
      RunFrames(1);
      r.scenes.push_back(graphics.last_scene);
      if (change && f == 150) {
        EXPECT_EQ(graphics.DrawnAt(First("background")), (PixelRect{0, 0, 2880, 2160}));
      }
    }
    r.trace = End();
    return r;
  };
  const ShowRun steady = run(false);
  const ShowRun changed = run(true);
  EXPECT_EQ(changed.trace, steady.trace);
  EXPECT_TRUE(changed.scenes == steady.scenes);
  // A change that keeps the scale makes nothing again.
  CreateOn(1920, 1080);
  EXPECT_FALSE(graphics.DisplayChanged(1440, 1080));
}

// The pictures begun before the show exists (while the device opens) are the show's own
// pictures when it draws at their scale; at another they are let go and the show makes its own.
TEST_F(ShowScaleTest, PicturesBegunEarlyAreTheSameAsTheShowsOwn) {
  // The archive is read by whoever begins the batch: the show reads it only for a batch of its own.
  auto pictures = [&](EarlyPictures* early, int archive_reads) {
    services.early_pictures = early;
    std::vector<std::string> calls;
    host.calls = &calls;
    KumoyomiShowImpl& s = CreateOn(1920, 1080);
    host.calls = nullptr;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReadFile " + Utf16ToUtf8(kDataFolder) + "data.qda"),
              archive_reads);
    std::vector<std::vector<uint32_t>> out = {s.BackgroundTexture->pixels().argb, s.BallTextures[2]->pixels().argb,
                                              s.ExplosionTexture->pixels().argb, s.NumberTextures[11]->pixels().argb};
    for (const Image& shark : s.SharkPictures) out.push_back(shark.argb);
    if (early) {
      EXPECT_EQ(early->BatchAt(graphics.Scale()), nullptr) << "held after start-up";
    }
    End();
    services.early_pictures = nullptr;
    return out;
  };
  const auto own = pictures(nullptr, 1);
  ASSERT_EQ(own[0].size(), size_t(1440) * 1080);
  EarlyPictures same(StandInArchive(), std::nullopt, 2.25);
  EXPECT_EQ(pictures(&same, 0), own);
  EarlyPictures other(StandInArchive(), std::nullopt, 4.5);
  EXPECT_EQ(pictures(&other, 1), own);
}

}  // namespace
}  // namespace kumoyomi::testing
