// The clock bitmap on real GDI: solid pens of the hands' widths and colours, read back.
#include "platform/gdi_bitmap_win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/d3d9_graphics_win.h"

namespace kumoyomi {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Counts exact matches, alpha included. first is written only when a match is found, so a caller's
// starting value such as -1 survives an empty row.
int CountRow(const Image& image, int y, uint32_t argb, int* first = nullptr) {
  int n = 0;
  for (int x = 0; x < image.width; ++x)
    if (image.at(x, y) == argb) {
      if (n == 0 && first) *first = x;
      ++n;
    }
  return n;
}

TEST(ClockBitmapTest, HandsAreSolidPensOfTheirWidthAndColourOnWhite) {
  struct Case { int width; uint32_t rgb; };
  for (const Case& c : {Case{8, 0x000000}, Case{6, 0x000000}, Case{4, 0xFFFF00}}) {
    SCOPED_TRACE(c.width);
    // Any line the bitmap logs fails the test.
    GdiBitmap bitmap(480, 480, [](const std::string& line) { FAIL() << line; });
    bitmap.FillSolid(0xFFFFFF);
    bitmap.DrawLine(c.width, c.rgb, 240, 240, 240, 50);  // straight up
    const Image image = bitmap.Pixels();
    ASSERT_EQ(image.width, 480);
    ASSERT_EQ(image.height, 480);
    const uint32_t hand = 0xFF000000u | c.rgb;
    int first = -1;
    EXPECT_EQ(CountRow(image, 150, hand, &first), c.width) << "a line of the pen's width";
    // For a width of 8 the line may start at x 235, 236 or 237: an even width has no middle pixel.
    EXPECT_LE(std::abs(first + c.width / 2 - 240), 1) << "centred on x 240";
    // The rest of the row must be pure white, so the pen's edges may not be smoothed.
    EXPECT_EQ(CountRow(image, 150, kWhite), 480 - c.width);
    // Row 30 is 20 pixels beyond the end point, out of reach even of a rounded cap on the widest
    // pen.
    EXPECT_EQ(CountRow(image, 30, kWhite), 480) << "the line ends at its end point";
    EXPECT_EQ(image.at(0, 0), kWhite);
    EXPECT_EQ(image.at(479, 479), kWhite);
  }
}

TEST(ClockBitmapTest, FillingAgainWipesTheOldHands) {
  GdiBitmap bitmap(480, 480, [](const std::string& line) { FAIL() << line; });
  bitmap.FillSolid(0xFFFFFF);
  bitmap.DrawLine(8, 0x000000, 240, 240, 351, 155);
  bitmap.DrawLine(4, 0xFFFF00, 240, 240, 240, 430);
  Image image = bitmap.Pixels();
  EXPECT_EQ(image.at(240, 400), 0xFFFFFF00u);
  // The midpoint of (240, 240) and (351, 155) is (295.5, 197.5), well inside a pen 8 wide.
  EXPECT_EQ(image.at(295, 198), 0xFF000000u) << "half way along the hour hand at 52.5 degrees";
  bitmap.FillSolid(0xFFFFFF);
  image = bitmap.Pixels();
  for (uint32_t p : image.argb) ASSERT_EQ(p, kWhite);
}

TEST(ClockBitmapTest, DeviceLoadsTheBitmapIntoATextureAndReportsItsWidestTexture) {
  wchar_t display[64];
  // The call returns 0 when the variable is not set; a value too long for the buffer still gives a
  // nonzero length.
  if (GetEnvironmentVariableW(L"DISPLAY", display, 64) == 0) GTEST_SKIP() << "no X display for a Direct3D device";
  static const wchar_t kClass[] = L"KumoyomiClockBitmapTest";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, kClass, L"clock bitmap test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                              nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  {
    // The inner block destroys the graphics object before the window its device was made for.
    D3D9Options options;
    options.windowed = true;
    options.log_paths = {L"clock_bitmap_test_log.txt"};
    D3D9Graphics graphics(hwnd, options);
    EXPECT_GE(graphics.MaxTextureWidth(), 2048);
    Bitmap* bitmap = graphics.CreateBitmap(480, 480);
    bitmap->FillSolid(0xFFFFFF);
    bitmap->DrawLine(4, 0xFFFF00, 240, 240, 240, 430);
    Texture* texture = graphics.CreateTexture();
    texture->set_clear_color(0x00FFFFFF);
    graphics.LoadTextureFromBitmap(*texture, *bitmap);
    EXPECT_EQ(texture->Width(), 480);
    EXPECT_EQ(texture->Height(), 480);
    texture->ColorKey(0, 0, 480, 480, 0xFFFFFF);
    // Keying clears the alpha and keeps the colour, so white remains in the pixel but is not seen.
    EXPECT_EQ(texture->pixels().at(10, 10), 0x00FFFFFFu) << "white keyed away";
    EXPECT_EQ(texture->pixels().at(240, 400), 0xFFFFFF00u) << "the hand opaque";
  }
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace kumoyomi
