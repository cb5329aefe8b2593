// Direct3D 9 drawing on a real window: sprites are rendered and the back buffer is read back.
#include "platform/d3d9_graphics_win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "tests/win/screen_pixels.h"

namespace kumoyomi {
namespace {

// No sprite below is plain blue, so this colour in the frame means that nothing covered the pixel.
constexpr uint32_t kBackground = 0xFF0000FFu;  // opaque blue

HWND MakeWindow(int x = 0, int y = 0, int w = 640, int h = 480) {
  static const wchar_t kClass[] = L"KumoyomiGraphicsTest";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, kClass, L"graphics test", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                              nullptr, wc.hInstance, nullptr);
  return hwnd;
}

// One device for the whole suite: making one takes seconds under Wine.
class D3D9GraphicsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t display[64];
    // Leaving early keeps graphics_ null, and SetUp then skips the tests one by one.
    if (GetEnvironmentVariableW(L"DISPLAY", display, 64) == 0) return;
    hwnd_ = MakeWindow();
    if (!hwnd_) return;
    D3D9Options options;
    options.windowed = true;
    options.log_paths = {L"graphics_test_log.txt"};
    graphics_ = new D3D9Graphics(hwnd_, options);
  }
  static void TearDownTestSuite() {
    // The device goes before the window it draws to. Deleting a null pointer does nothing, so this
    // also serves a suite that was skipped.
    delete graphics_;
    graphics_ = nullptr;
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  void SetUp() override {
    if (!graphics_) GTEST_SKIP() << "no X display for a Direct3D device (scripts/test starts Xvfb)";
  }

  Texture* Solid(int w, int h, uint32_t argb) {
    Texture* t = graphics_->CreateTexture();
    // The clear colour is set before the size, because sizing fills the picture with it.
    t->set_clear_color(argb);
    t->SetSize(w, h);
    return t;
  }

  // Renders what queue() queues over the background and reads the back buffer.
  template <typename F>
  void Render(F queue) {
    ASSERT_TRUE(graphics_->TestCooperativeLevel());
    graphics_->BeginScene();
    graphics_->Clear(kBackground);
    queue();
    graphics_->RenderScene();
    graphics_->EndScene();
    // The frame is read before Present, since after the swap the back buffer need not hold this
    // picture any more.
    ReadBack();
    graphics_->Present();
  }

  void ReadBack() {
    IDirect3DDevice9* device = graphics_->device();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData copies only into a system-memory surface of the same size and format, so
    // both are taken from the back buffer's description.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    frame_ = Image(int(desc.Width), int(desc.Height));
    // Rows are found through Pitch, which may be larger than width * 4. The alpha is forced to
    // opaque because a back buffer format may leave that byte undefined.
    for (int y = 0; y < frame_.height; ++y)
      for (int x = 0; x < frame_.width; ++x)
        frame_.at(x, y) = static_cast<const uint32_t*>(
                              static_cast<const void*>(static_cast<const uint8_t*>(locked.pBits) +
                                                       size_t(y) * size_t(locked.Pitch)))[x] |
                          0xFF000000u;
    copy->UnlockRect();
    copy->Release();
    back->Release();
  }

  // RGB of the frame at (x, y), compared with a tolerance for blending rounding.
  ::testing::AssertionResult PixelIs(int x, int y, uint32_t rgb) const {
    uint32_t p = frame_.at(x, y);
    // Compares red, green and blue separately and ignores alpha. Each may be off by 2.
    for (int shift : {16, 8, 0}) {
      int a = int((p >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
      if (std::abs(a - b) > 2) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "pixel (%d, %d) is %06X, expected %06X", x, y, p & 0xFFFFFF, rgb & 0xFFFFFF);
        return ::testing::AssertionFailure() << buf;
      }
    }
    return ::testing::AssertionSuccess();
  }

  struct Expected {
    int x, y;
    uint32_t rgb;
  };
  void ExpectPixels(std::initializer_list<Expected> pixels) const {
    for (const Expected& e : pixels) EXPECT_TRUE(PixelIs(e.x, e.y, e.rgb));
  }

  static inline HWND hwnd_ = nullptr;
  static inline D3D9Graphics* graphics_ = nullptr;
  // Each test gets a new fixture object and so its own frame, while the window and device above
  // are shared.
  Image frame_;
};

TEST_F(D3D9GraphicsTest, PrefersA8R8G8B8Textures) {
  EXPECT_EQ(graphics_->texture_format(), D3DFMT_A8R8G8B8);
}

TEST_F(D3D9GraphicsTest, DrawsOpaqueSpriteExactlyOnItsPixels) {
  Texture* red = Solid(4, 4, 0xFFFF0000u);
  Render([&] { graphics_->QueueSprite(*red, 10, 20, 4, 4, 0xFFFFFFFFu); });
  EXPECT_TRUE(PixelIs(10, 20, 0xFF0000));
  EXPECT_TRUE(PixelIs(13, 23, 0xFF0000));
  // No half-pixel bleed onto the neighbours.
  EXPECT_TRUE(PixelIs(9, 20, 0x0000FF));
  // A sprite 4 wide at x 10 covers 10 to 13. Direct3D 9 puts pixel centres on whole coordinates,
  // so without a half-pixel shift of the corners the texels would not line up.
  EXPECT_TRUE(PixelIs(14, 20, 0x0000FF));
  EXPECT_TRUE(PixelIs(10, 19, 0x0000FF));
  EXPECT_TRUE(PixelIs(10, 24, 0x0000FF));
}

TEST_F(D3D9GraphicsTest, TintMultipliesColourAndAlpha) {
  Texture* red = Solid(8, 8, 0xFFFF0000u);
  Texture* white = Solid(8, 8, 0xFFFFFFFFu);
  Render([&] {
    graphics_->QueueSprite(*red, 0, 0, 8, 8, 0xFFFFFFFFu);
    // 0x80 is 128 of 255, so red stays at 255 while green and blue rise to about 128, one away
    // from the 7F expected below.
    graphics_->QueueSprite(*white, 0, 0, 8, 8, 0x80FFFFFFu);    // half white over red
    // The tint's zero colour wipes out the texture's colour, but its full alpha keeps the sprite
    // opaque: a black silhouette.
    graphics_->QueueSprite(*white, 20, 0, 8, 8, 0xFF000000u);   // black, shape kept
    graphics_->QueueSprite(*white, 40, 0, 8, 8, 0xFF00FF00u);   // green
    graphics_->QueueSprite(*white, 60, 0, 8, 8, 0x00FFFFFFu);   // invisible
  });
  EXPECT_TRUE(PixelIs(4, 4, 0xFF7F7F));
  EXPECT_TRUE(PixelIs(24, 4, 0x000000));
  EXPECT_TRUE(PixelIs(44, 4, 0x00FF00));
  EXPECT_TRUE(PixelIs(64, 4, 0x0000FF));
}

TEST_F(D3D9GraphicsTest, StretchesTheLogicalPictureNotTheSurface) {
  // 3 x 3 lives on a 4 x 4 surface whose spare column and row hold the clear colour.
  Texture* t = graphics_->CreateTexture();
  t->set_clear_color(0xFFFFFF00u);  // yellow, must never show
  t->SetSize(3, 3);
  const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFFFFFFFFu};
  // The colours run in diagonals, so neighbours differ both across and down, and a shift by one
  // texel in either direction shows.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) t->FillRect(x, y, x + 1, y + 1, colours[(x + y) % 3]);
  Render([&] { graphics_->QueueSprite(*t, 100, 100, 30, 30, 0xFFFFFFFFu); });
  struct Case { int x, y; uint32_t rgb; };
  const Case cases[] = {
      {100, 100, 0xFF0000}, {109, 109, 0xFF0000},  // texel (0, 0) covers 10 x 10
      {110, 100, 0x00FF00}, {120, 100, 0xFFFFFF},  // (1, 0), (2, 0)
      {129, 129, 0x00FF00},                        // (2, 2): (2 + 2) % 3 = 1
      {130, 129, 0x0000FF}, {129, 130, 0x0000FF},  // outside
  };
  // Pixels such as 109 and 110 lie on either side of a texel edge and must be unmixed, so the
  // enlargement may not smooth.
  for (const Case& c : cases) EXPECT_TRUE(PixelIs(c.x, c.y, c.rgb));
}

TEST_F(D3D9GraphicsTest, DrawsInQueueOrderAcrossTextures) {
  Texture* red = Solid(20, 20, 0xFFFF0000u);
  Texture* green = Solid(20, 20, 0xFF00FF00u);
  Render([&] {
    graphics_->QueueSprite(*red, 200, 200, 20, 20, 0xFFFFFFFFu);
    graphics_->QueueSprite(*green, 200, 200, 20, 20, 0xFFFFFFFFu);
    graphics_->QueueSprite(*red, 210, 210, 20, 20, 0xFFFFFFFFu);  // same texture as the first, later
  });
  EXPECT_TRUE(PixelIs(205, 205, 0x00FF00));  // green over the first red
  // Sprites grouped by texture would put both reds under the green, and this pixel, where green
  // and the last red overlap, would be green.
  EXPECT_TRUE(PixelIs(215, 215, 0xFF0000));  // the last red over green
  EXPECT_TRUE(PixelIs(225, 225, 0xFF0000));
}

TEST_F(D3D9GraphicsTest, ColourKeyedBlackIsSeeThrough) {
  Texture* t = graphics_->CreateTexture();
  t->SetSize(4, 1);
  t->FillRect(0, 0, 2, 1, 0xFF000000u);  // black
  t->FillRect(2, 0, 4, 1, 0xFFFFFFFFu);  // white
  // The key is 0 while the pixels hold 0xFF000000, so matching goes by colour and leaves alpha
  // out.
  t->ColorKey(0, 0, 4, 1, 0);
  Render([&] { graphics_->QueueSprite(*t, 300, 300, 4, 1, 0xFFFFFFFFu); });
  EXPECT_TRUE(PixelIs(300, 300, 0x0000FF));
  EXPECT_TRUE(PixelIs(301, 300, 0x0000FF));
  EXPECT_TRUE(PixelIs(302, 300, 0xFFFFFF));
}

TEST_F(D3D9GraphicsTest, UploadsOnlyChangedPictures) {
  Texture* t = Solid(2, 2, 0xFFFF0000u);
  auto draw = [&] { graphics_->QueueSprite(*t, 0, 0, 2, 2, 0xFFFFFFFFu); };
  Render(draw);
  // The device is shared by the suite and other tests upload too, so the count is compared with
  // this starting value and not with a fixed number.
  const uint64_t first = graphics_->upload_count();
  Render(draw);
  EXPECT_EQ(graphics_->upload_count(), first);
  // Drawing into the picture marks it as changed, which must cost exactly one upload at the next
  // frame.
  t->FillRect(0, 0, 2, 2, 0xFF00FF00u);
  Render(draw);
  EXPECT_EQ(graphics_->upload_count(), first + 1);
  EXPECT_TRUE(PixelIs(1, 1, 0x00FF00));
  // A size change reallocates the surface; the new picture shows whole.
  t->SetSize(5, 5);
  t->FillRect(0, 0, 5, 5, 0xFFFFFFFFu);
  Render([&] { graphics_->QueueSprite(*t, 0, 0, 5, 5, 0xFFFFFFFFu); });
  EXPECT_TRUE(PixelIs(4, 4, 0xFFFFFF));
}

TEST_F(D3D9GraphicsTest, EmptyTexturesAndEmptyQueuesDrawNothing) {
  Texture* empty = graphics_->CreateTexture();
  Render([&] { graphics_->QueueSprite(*empty, 0, 0, 30, 30, 0xFFFFFFFFu); });
  EXPECT_TRUE(PixelIs(5, 5, 0x0000FF));
  // A scene with nothing queued must still go through, showing just the cleared background.
  Render([] {});
  EXPECT_TRUE(PixelIs(5, 5, 0x0000FF));
}

TEST_F(D3D9GraphicsTest, TextWriterGlyphsTakeTheTint) {
  TextWriter* writer = graphics_->CreateTextWriter(FontSpec{});
  Texture* t = graphics_->CreateTexture();
  const std::u16string text = u"四字熟語";
  // The texture is sized from the writer's own measurements first, so that the whole text has
  // room.
  t->SetSize(writer->TextWidth(text), writer->TextHeight(text));
  writer->WriteText(*t, 0, 0, text);
  Render([&] { graphics_->QueueSprite(*t, 400, 400, t->Width(), t->Height(), 0xFFFF0000u); });
  int red = 0;
  for (int y = 400; y < 400 + t->Height(); ++y)
    for (int x = 400; x < 400 + t->Width(); ++x) {
      uint32_t p = frame_.at(x, y) & 0xFFFFFF;
      // Red glyphs blended over blue can hold no green, however soft their edges. An untinted
      // white glyph would bring some in.
      EXPECT_EQ(p & 0x00FF00, 0u) << "green in text at " << x << "," << y;
      // Adds 1 for a pixel that is nearly pure red, one the glyph covers almost fully; faint edge
      // pixels do not count.
      red += (p >> 16) > 200 && (p & 0xFF) < 60;
    }
  EXPECT_GT(red, 20);
}

// The preview copies each drawn frame into its pane, stretched over all of it: every part of a
// known frame shows where it belongs. The frame is an 8 x 6 grid of cells whose red tells the
// column and green the row; each cell's centre in the pane must have its cell's colour.
TEST(D3D9Preview, ThePaneShowsEachPartOfTheFrameWhereItBelongs) {
  wchar_t display[64];
  if (GetEnvironmentVariableW(L"DISPLAY", display, 64) == 0) GTEST_SKIP() << "no X display for a Direct3D device";
  constexpr int kColumns = 8, kRows = 6;
  auto cell = [](int column, int row) { return 0xFF000000u | uint32_t(30 + 30 * column) << 16 | uint32_t(30 + 40 * row) << 8 | 0xC0; };
  for (auto [w, h] : {std::pair{152, 112}, std::pair{300, 120}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    HWND pane = MakeWindow(20, 20, w, h);
    ASSERT_TRUE(pane);
    PumpMessages();  // shown on the screen before anything is copied into it
    {
      D3D9Options options;
      options.preview = true;
      options.log_paths = {L"graphics_test_log.txt"};
      D3D9Graphics graphics(pane, options);
      Texture* grid = graphics.CreateTexture();
      grid->SetSize(kColumns, kRows);
      for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) grid->FillRect(column, row, column + 1, row + 1, cell(column, row));
      // The preview draws every third frame: three frames hold at least one copy.
      for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(graphics.TestCooperativeLevel());
        graphics.BeginScene();
        graphics.Clear(0xFF000000u);
        graphics.QueueSprite(*grid, 0, 0, 640, 480, 0xFFFFFFFFu);
        graphics.RenderScene();
        graphics.EndScene();
        graphics.Present();
      }
      PumpMessages();  // Wine puts a window's drawing on the screen from its message loop
      const std::vector<uint32_t> px = ReadScreenPixels(pane);
      ASSERT_EQ(px.size(), size_t(w) * size_t(h));
      for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
          const int x = (2 * column + 1) * w / (2 * kColumns), y = (2 * row + 1) * h / (2 * kRows);
          const uint32_t got = px[size_t(y) * size_t(w) + size_t(x)], want = cell(column, row) & 0xFFFFFF;
          bool close_enough = true;
          for (int shift : {16, 8, 0}) close_enough &= std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) <= 12;
          EXPECT_TRUE(close_enough) << "cell (" << column << ", " << row << ") at pane (" << x << ", " << y << ") shows "
                            << std::hex << got << ", not " << want;
        }
    }
    DestroyWindow(pane);
  }
}

// The window path on a 1920x1080 monitor draws at its 1440x1080 picture: the layout at 2.25,
// each sprite from round(x * 2.25) to round((x + w) * 2.25), from a texture held at the
// scale; a change to 1280x1024 draws at 2 into a 1280x960 back buffer.
TEST_F(D3D9GraphicsTest, TheWindowPathDrawsAtThePicturesSize) {
  HWND wide = MakeWindow(0, 0, 1920, 1080);
  ASSERT_TRUE(wide);
  D3D9Options options;
  options.windowed = true;
  options.log_paths = {L"graphics_test_log.txt"};
  D3D9Graphics* const unit = graphics_;
  {
    D3D9Graphics scaled(wide, options);
    graphics_ = &scaled;
    EXPECT_DOUBLE_EQ(scaled.Scale(), 2.25);
    EXPECT_EQ(scaled.PictureRect(), (PixelRect{240, 0, 1680, 1080}));
    EXPECT_EQ(scaled.buffer(), (BufferSize{1440, 1080}));
    // Half red, half green: the joint stays one sharp edge, where the texture's own rounding
    // puts it (round(10 * 2.25) = 23 pixels into the sprite).
    Texture* t = scaled.CreateTexture();
    t->SetSize(20, 10);
    t->FillRect(0, 0, 10, 10, 0xFFFF0000u);
    t->FillRect(10, 0, 20, 10, 0xFF00FF00u);
    EXPECT_EQ(std::make_pair(t->PixelWidth(), t->PixelHeight()), std::make_pair(45, 23));
    Render([&] { scaled.QueueSprite(*t, 11, 11, 20, 10, 0xFFFFFFFFu); });
    EXPECT_EQ(std::make_pair(frame_.width, frame_.height), std::make_pair(1440, 1080));
    // x: 24.75 -> 25 .. 69.75 -> 70, the joint at 25 + 23; y: 25 .. 47.25 -> 47.
    ExpectPixels({{24, 30, 0x0000FF}, {25, 30, 0xFF0000}, {47, 30, 0xFF0000}, {48, 30, 0x00FF00},
                  {69, 46, 0x00FF00}, {70, 30, 0x0000FF}, {30, 24, 0x0000FF}, {30, 47, 0x0000FF}});

    // A text at the scale: glyphs drawn at 2.25 times the layout's size.
    TextWriter* writer = scaled.CreateTextWriter(FontSpec{});
    Texture* text = scaled.CreateTexture();
    text->SetSize(writer->TextWidth(u"四"), writer->TextHeight(u"四"));
    writer->WriteText(*text, 0, 0, u"四");
    int rows_with_ink = 0;
    for (int y = 0; y < text->PixelHeight(); ++y) {
      bool ink = false;
      for (int x = 0; x < text->PixelWidth(); ++x) ink |= (text->pixels().at(x, y) >> 24) > 128;
      rows_with_ink += ink;
    }
    EXPECT_GT(rows_with_ink, 30) << "the glyph was drawn at the layout's size, not the scale's";

    // The monitor changes: a new scale, a new back buffer, every texture emptied.
    EXPECT_TRUE(scaled.DisplayChanged(1280, 1024));
    EXPECT_DOUBLE_EQ(scaled.Scale(), 2.0);
    EXPECT_EQ(scaled.buffer(), (BufferSize{1280, 960}));
    EXPECT_EQ(t->PixelWidth(), 0);
    t->SetSize(20, 10);
    t->FillRect(0, 0, 20, 10, 0xFFFF0000u);
    Render([&] { scaled.QueueSprite(*t, 11, 11, 20, 10, 0xFFFFFFFFu); });
    EXPECT_EQ(std::make_pair(frame_.width, frame_.height), std::make_pair(1280, 960));
    ExpectPixels({{21, 30, 0x0000FF}, {22, 30, 0xFF0000}, {61, 41, 0xFF0000}, {62, 30, 0x0000FF}});
    // The same scale again changes nothing.
    EXPECT_FALSE(scaled.DisplayChanged(1280, 1024));
    graphics_ = unit;
  }
  DestroyWindow(wide);
}

}  // namespace
}  // namespace kumoyomi
